// An asset's palette colours for views below the features (the kit's palette backdrop): the
// grid's palettes hand in how they are read, so the kit needs no feature of its own.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class AppScope;
template<class T>
class AsyncProvider;

namespace PaletteSource {
using Colors = AsyncProvider<QList<QColor>>;
using Reader = std::function<std::shared_ptr<Colors>(AppScope &scope, const QString &assetId)>;

// Set once by the grid's palettes, as their library is made.
void install(Reader reader);
// The palette of `assetId` in the scope's library; null before any reader is installed.
std::shared_ptr<Colors> colorsOf(AppScope &scope, const QString &assetId);
} // namespace PaletteSource
