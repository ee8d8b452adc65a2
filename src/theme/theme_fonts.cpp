/*
 * Adds the bundled font files to Qt's font database and loads the engines for a fixed grid of
 * sizes and weights. Registration has to come first, because the loading step asks for Inter by
 * name and relies on the database to find it.
 */
#include "theme/theme_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcThemeFonts, "quonta.theme.fonts")

int registerThemeFonts()
{
    // A local static runs its initialiser once, even with several threads arriving together; later
    // calls return the stored count.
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
        // Starts from the present default so that only the family changes.
        QFont font = QGuiApplication::font();
        font.setFamily(QStringLiteral("Inter"));
        QGuiApplication::setFont(font);
        return count;
    }();
    return registered;
}

std::vector<QFont> loadThemeFontEngines()
{
    // Typography's sizes, in the weights the views set.
    static constexpr int sizes[] = {11, 12, 13, 14, 15, 16, 18, 20, 22, 24};
    static constexpr QFont::Weight weights[] = {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold};
    std::vector<QFont> fonts;
    // Ten sizes times four weights make 40 fonts.
    fonts.reserve(std::size(sizes) * std::size(weights));
    for (const int size : sizes)
        for (const QFont::Weight weight : weights) {
            QFont font(QStringLiteral("Inter"));
            font.setPixelSize(size);
            font.setWeight(weight);
            // Asking for a metric makes the font load its engine; the font keeps a hold on it.
            QFontMetricsF(font).height();
            fonts.push_back(font);
        }
    return fonts;
}
