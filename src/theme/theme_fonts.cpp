#include "theme/theme_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcThemeFonts, "quonta.theme.fonts")

int registerThemeFonts()
{
    static const int registered = [] {
        int count = 0;
        QDirIterator it(QStringLiteral(":/quonta/theme/fonts"), {QStringLiteral("*.otf"), QStringLiteral("*.ttf")});
        while (it.hasNext()) {
            const QString file = it.next();
            const int id = QFontDatabase::addApplicationFont(file);
            if (id < 0) {
                qCWarning(lcThemeFonts) << "Cannot load the bundled font" << file;
                continue;
            }
            ++count;
        }
        QFont font = QGuiApplication::font();
        font.setFamily(QStringLiteral("Inter"));
        QGuiApplication::setFont(font);
        return count;
    }();
    return registered;
}
