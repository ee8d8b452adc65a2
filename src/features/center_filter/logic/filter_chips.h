// What the filter bar's menus make of a picker's report, and how a chip reads: one function per
// kind, each taking the chips as they are now and answering the chip to add (or none, when the
// kind's chip is to go). Ids: an existing chip of the kind keeps its id; a new one takes the
// kind's prefix and `nowMs`.
#pragma once

#include "core/models/center_filter.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AppLocalizations;

namespace FilterChips {

// The first chip of `type` ("favorite" also finds "Favorite").
const ActiveCenterFilter *existing(const QList<ActiveCenterFilter> &chips, const QString &type);

// The chip's caption: a colour chip its mode in upper case ("ANY" without one); any other the
// label, with ": " and the value when there is a value other than "custom" and the kind is not a
// reaction or favourite.
QString caption(const ActiveCenterFilter &chip);
// A colour text "#RRGGBB" (or without "#", or with alpha) as an opaque-by-default colour.
QColor colorFromHex(const QString &text);
// "#" and the six upper-case hexadecimal digits of red, green and blue.
QString hexOf(const QColor &color);

ActiveCenterFilter favorite(const QList<ActiveCenterFilter> &chips, bool favoritesOnly, const AppLocalizations &texts,
                            qint64 nowMs);
ActiveCenterFilter rating(const QList<ActiveCenterFilter> &chips, int stars, const QString &mode, const AppLocalizations &texts);
// Without reactions (and outside the two "has / has no reaction" modes) the chip goes.
std::optional<ActiveCenterFilter> reaction(const QStringList &reactions, const QString &mode, const AppLocalizations &texts,
                                           qint64 nowMs);
// Without colours the chip goes.
std::optional<ActiveCenterFilter> colors(const QList<ActiveCenterFilter> &chips, const QList<QColor> &colors,
                                         const QString &mode, int tolerance, const AppLocalizations &texts, qint64 nowMs);

// Tags and folders: the three lists; with all three empty the chip goes.
std::optional<ActiveCenterFilter> tags(const QList<ActiveCenterFilter> &chips, const QStringList &any, const QStringList &all,
                                       const QStringList &excluded, const AppLocalizations &texts, qint64 nowMs);
std::optional<ActiveCenterFilter> folders(const QList<ActiveCenterFilter> &chips, const QStringList &any,
                                          const QStringList &all, const QStringList &excluded,
                                          const AppLocalizations &texts, qint64 nowMs);
std::optional<ActiveCenterFilter> shapes(const QList<ActiveCenterFilter> &chips, const QStringList &selected,
                                         const AppLocalizations &texts, qint64 nowMs);
std::optional<ActiveCenterFilter> types(const QList<ActiveCenterFilter> &chips, const QStringList &included,
                                        const QStringList &excluded, const AppLocalizations &texts, qint64 nowMs);

// One shape's name: the three orientations and "custom" by name (compared in lower case), any
// other key (a ratio) as it is.
QString shapeName(const QString &key, const AppLocalizations &texts);

// What a set picker opens with: the chip's three lists, or its value alone as the any-of list
// when it has no list.
struct SetLists {
    QStringList any;
    QStringList all;
    QStringList excluded;
};
SetLists startLists(const QList<ActiveCenterFilter> &chips, const QString &type);

} // namespace FilterChips
