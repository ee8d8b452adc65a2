// The three shortcut maps of a library window: keys with exactly their modifiers, turned into
// intents. They are made once, on first use, and never change; which item carries which map, and
// which actions answer the intents, the views decide (see key_layer.h).
#pragma once

#include "core/shortcuts/intents.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

// One key with exactly these modifiers (Control, Shift, Alt and Meta must match).
struct KeyActivator {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};

class ShortcutMap {
public:
    ShortcutMap() = default;
    explicit ShortcutMap(QList<std::pair<KeyActivator, Intent>> entries) : m_entries(std::move(entries)) {}

    // The intent bound to `key` pressed with `modifiers`; the keypad flag and every modifier
    // other than the four above (Num Lock among them) do not count.
    std::optional<Intent> intentFor(int key, Qt::KeyboardModifiers modifiers) const;
    const QList<std::pair<KeyActivator, Intent>> &entries() const { return m_entries; }

private:
    QList<std::pair<KeyActivator, Intent>> m_entries;
};

// A map as QML hands it to KeyLayer.shortcuts.
class ShortcutMapRef {
    Q_GADGET
    QML_VALUE_TYPE(shortcutMapRef)
    Q_PROPERTY(int size READ size CONSTANT)

public:
    ShortcutMapRef() = default;
    explicit ShortcutMapRef(const ShortcutMap *map) : m_map(map) {}
    const ShortcutMap *map() const { return m_map; }
    int size() const { return m_map ? int(m_map->entries().size()) : 0; }
    bool operator==(const ShortcutMapRef &other) const { return m_map == other.m_map; }

private:
    const ShortcutMap *m_map = nullptr;
};

// The maps by name: AppShortcuts::globalDefaults() in C++, AppShortcuts.globalDefaults in QML.
class AppShortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Constant data, the same for every window: each QML engine makes its own small instance.
    Q_PROPERTY(ShortcutMapRef globalDefaults READ globalDefaultsRef CONSTANT)
    Q_PROPERTY(ShortcutMapRef gridDefaults READ gridDefaultsRef CONSTANT)
    Q_PROPERTY(ShortcutMapRef detailDefaults READ detailDefaultsRef CONSTANT)

public:
    using QObject::QObject;

    // At the root of the routed application: search, palette, settings, new folder, back.
    static const ShortcutMap &globalDefaults();
    // Around the grid's focus scope: paste, delete, open, select all, arrows.
    static const ShortcutMap &gridDefaults();
    // Around the detail view: previous and next asset, seeking, play and pause, back.
    static const ShortcutMap &detailDefaults();

    ShortcutMapRef globalDefaultsRef() const { return ShortcutMapRef(&globalDefaults()); }
    ShortcutMapRef gridDefaultsRef() const { return ShortcutMapRef(&gridDefaults()); }
    ShortcutMapRef detailDefaultsRef() const { return ShortcutMapRef(&detailDefaults()); }
};
