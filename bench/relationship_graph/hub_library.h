// What the relationship benchmarks share: small pictures of different colours imported into the
// open library, and a hub (the first) given the next ones as child versions through the loopback
// API.
#pragma once

#include "features/asset_relationships/data/relationship_repository.h"
#include "support/temporary_libraries.h"

#include <QColor>
#include <QImage>

// `count` pictures; their ids in order, or none when the import failed.
inline QStringList importHub(quonta_test::TemporaryLibraries &libraries, int count)
{
    QList<std::pair<QString, QImage>> pictures;
    for (int i = 0; i < count; ++i) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i % 360, 150 + i % 100, 100 + (i * 7) % 150));
        pictures.append({QStringLiteral("graph/%1.png").arg(i), image});
    }
    const QStringList ids = libraries.importPictures(pictures);
    if (ids.size() != count)
        return {};
    return ids;
}

// ids[1] to ids[neighbours] made children of ids[0], through the loopback API at `base`.
inline void linkHub(const QStringList &ids, int neighbours, const QString &base)
{
    CanonicalRelationshipRepository seeding(base, api::getCurrentLibraryId());
    for (int i = 1; i <= neighbours; ++i)
        quonta::waitFor(seeding.attach(ids[0], ids[i], QStringLiteral("child"), QStringLiteral("version")));
    seeding.close();
}
