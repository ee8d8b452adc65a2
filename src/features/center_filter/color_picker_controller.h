// The colour picker's controller: the custom colour as hue, saturation and value, the chosen
// colours each with its own tolerance, and the report of every change, in the filter bar's form
// (several colours, a mode and one tolerance: `reported`), in the rule editor's (every colour
// with its tolerance: `selectionsReported`) and in a settings field's single-colour form (one
// colour and its presets: `colorPicked`, and `applied` once the colour is taken). Moves in the colour box and on the hue slider report 150 ms after they stop;
// every other change reports at once and cancels a report still waiting, and closing the picker
// drops it.
#pragma once

#include "core/utils/property_notifier.h"
#include <QCoroTask>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class ColorPickerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QStringList initialColors MEMBER m_initialColors NOTIFY initialColorsChanged)
    Q_PROPERTY(QString initialColor MEMBER m_initialColor NOTIFY initialColorChanged)
    Q_PROPERTY(QString initialMode MEMBER m_initialMode NOTIFY initialModeChanged)
    Q_PROPERTY(int initialTolerance MEMBER m_initialTolerance NOTIFY initialToleranceChanged)
    // Colours already chosen with their tolerances ({hex, tolerance}); before initialColors.
    Q_PROPERTY(QVariantList initialSelections MEMBER m_initialSelections NOTIFY initialSelectionsChanged)
    Q_PROPERTY(QString assetId MEMBER m_assetId NOTIFY assetIdChanged)
    // One colour, no chosen colours, mode or tolerance: every change is the result.
    Q_PROPERTY(bool singleColorMode MEMBER m_singleColorMode NOTIFY singleColorModeChanged)
    // The ready colours instead of the asset's palette (none is then fetched).
    Q_PROPERTY(QList<QColor> presetColors MEMBER m_presetColors NOTIFY presetColorsChanged)
    Q_PROPERTY(double hue READ hue NOTIFY hueChanged)
    Q_PROPERTY(double saturation READ saturation NOTIFY saturationChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(QColor current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString hexText READ hexText NOTIFY hexTextChanged)
    Q_PROPERTY(QList<QColor> chosen READ chosen NOTIFY chosenChanged)
    Q_PROPERTY(QList<int> chosenTolerances READ chosenTolerances NOTIFY chosenTolerancesChanged)
    Q_PROPERTY(QList<QColor> readyColors READ readyColors NOTIFY readyColorsChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(int tolerance READ tolerance NOTIFY toleranceChanged)

public:
    static constexpr int kDebounceMs = 150;

    explicit ColorPickerController(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }
    QColor current() const;
    QString hexText() const;
    const QList<QColor> &chosen() const { return m_chosen; }
    const QList<int> &chosenTolerances() const { return m_tolerances; }
    const QList<QColor> &readyColors() const { return m_ready; }
    const QString &mode() const { return m_mode; }
    int tolerance() const { return m_tolerance; }

    // Starts over from the initial values, as a picker shown again (a dialog that keeps it).
    Q_INVOKABLE void restart();
    // The colour box at (saturation, value) and the hue slider (0 to 360): debounced.
    Q_INVOKABLE void moveInBox(double saturation, double value);
    Q_INVOKABLE void moveHue(double hue);
    // "#" and six hexadecimal digits, or the six alone: at once; anything else is ignored.
    Q_INVOKABLE void submitHex(const QString &text);
    // The Add button: the current colour joins the chosen (a chosen one takes the tolerance).
    Q_INVOKABLE void addCurrent();
    Q_INVOKABLE void pickReady(const QColor &color);
    Q_INVOKABLE void removeChosen(const QColor &color);
    // Snapped to steps of 5; debounced.
    Q_INVOKABLE void setTolerance(int tolerance);
    Q_INVOKABLE void setMode(const QString &mode);
    // "RRGGBB" of a colour, and whether a dark mark reads better on it than a light one.
    Q_INVOKABLE QString hexOf(const QColor &color) const;
    Q_INVOKABLE bool isLight(const QColor &color) const;

signals:
    void initialColorsChanged();
    void initialColorChanged();
    void initialModeChanged();
    void initialToleranceChanged();
    void initialSelectionsChanged();
    void assetIdChanged();
    void singleColorModeChanged();
    void presetColorsChanged();
    void hueChanged();
    void saturationChanged();
    void valueChanged();
    void hexTextChanged();
    void chosenTolerancesChanged();
    void currentChanged();
    void chosenChanged();
    void readyColorsChanged();
    void modeChanged();
    void toleranceChanged();
    void reported(const QList<QColor> &colors, const QString &mode, int tolerance);
    // Each chosen colour as {hex: "RRGGBB", tolerance}, in order.
    void selectionsReported(const QVariantList &selections, const QString &mode);
    // The single-colour form's result, and its Apply (the opener closes the picker).
    void colorPicked(const QColor &color);
    void applied();

private:
    void setCurrent(const QColor &color, bool touched);
    void scheduleReport();
    void reportNow(bool withPending);
    void add(const QColor &color);
    void choose(const QColor &color, int tolerance);
    QCoro::Task<void> fetchDocumentColors();

    QStringList m_initialColors;
    QString m_initialColor;
    QString m_initialMode;
    QVariantList m_initialSelections;
    int m_initialTolerance = 50;
    QString m_assetId;
    bool m_singleColorMode = false;
    QList<QColor> m_presetColors;
    double m_hue = 0;
    double m_saturation = 0;
    double m_value = 0;
    bool m_touched = false;
    QColor m_exact; // the current colour as set, until the box or the slider moves it
    QList<QColor> m_chosen;
    QList<int> m_tolerances; // beside m_chosen
    QList<QColor> m_ready;
    QString m_mode = QStringLiteral("any");
    int m_tolerance = 50;
    QTimer m_debounce;
    PropertyNotifier m_notifier;
};
