/*
 * Sets the English class and message file before including the shared implementation.
 */
#include "localization/app_localizations.h"

#define QUONTA_LOCALE_CLASS AppLocalizationsEn
#define QUONTA_LOCALE_MESSAGES "localization/messages_en.inc"
#include "localization/app_localizations_impl.inc"
