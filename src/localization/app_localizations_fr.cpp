/*
 * Sets the French class and message file before including the shared implementation.
 */
#include "localization/app_localizations.h"

#define QUONTA_LOCALE_CLASS AppLocalizationsFr
#define QUONTA_LOCALE_MESSAGES "localization/messages_fr.inc"
#include "localization/app_localizations_impl.inc"
