/*
 * Checks the rules behind editing several assets at once: what a selection has in common, how its
 * size, kinds and sections are labelled, what a star click sets, and how error texts are put into
 * French. The slots build their assets in memory with the small helpers below, call one function
 * and compare its value, so no engine or library is opened. No state is shared between slots, and
 * their order does not matter. Expected texts are spelled out in full, so a changed translation
 * fails here as well as a changed rule.
 */
#include "core/settings/view_settings.h"
#include "features/asset_details/logic/assignment_logic.h"
#include "localization/app_localizations.h"
#include "logic/batch_rules.h"

#include <QTest>

namespace {

// Id and name hold the same text, so a test built on this cannot tell whether a rule matched by
// one or by the other.
Tag tag(const QString &id)
{
    Tag t;
    t.id = id;
    t.name = id;
    return t;
}

// The same tag may be listed under two groups, which the double count cases below depend on.
// Without a rating the optional stays empty, which is not the same as a rating of 0.
Asset asset(const QString &id, std::optional<quint8> rating = std::nullopt, QList<std::pair<QString, QList<Tag>>> groups = {})
{
    Asset a;
    a.id = id;
    a.rating = rating;
    for (auto &[group, tags] : groups)
        a.groupedTags.insert(group, tags);
    return a;
}

Folder folder(const QString &id)
{
    Folder f;
    f.id = id;
    f.name = id;
    return f;
}

// Keeps the folders in the order given, because the order of the common folders is checked too.
Asset inFolders(const QString &id, const QStringList &folders)
{
    Asset a = asset(id);
    for (const QString &f : folders)
        a.folders.append(folder(f));
    return a;
}

// Reduces folders to their ids, so a comparison covers both content and order and a failure prints
// readable strings.
QStringList folderIds(const QList<Folder> &folders)
{
    QStringList ids;
    for (const Folder &f : folders)
        ids << f.id;
    return ids;
}

// A language whose name is given, for the language test alone.
class NamedLocale : public AppLocalizationsEn {
public:
    explicit NamedLocale(QString name) : m_name(std::move(name)) {}
    QString localeName() const override { return m_name; }

private:
    QString m_name;
};

} // namespace

class BatchRulesTest : public QObject {
    Q_OBJECT

private slots:
    void selectionState()
    {
        using assignment::BatchSelectionState;
        using assignment::TagPresence;
        // Nothing selected.
        const auto none = BatchSelectionState::fromAssets({}, {});
        QCOMPARE(none.count(), 0);
        QCOMPARE(none.anchorAssetId(), QString());
        QVERIFY(!none.commonRating);
        QVERIFY(!none.hasMixedRatings);
        // Ids selected, none loaded.
        const auto unloaded = BatchSelectionState::fromAssets({"a", "b"}, {});
        // The count and the anchor come from the selected ids, so they are known before any asset
        // is loaded; tags and ratings need the assets themselves.
        QCOMPARE(unloaded.count(), 2);
        QCOMPARE(unloaded.anchorAssetId(), QStringLiteral("a"));
        QVERIFY(unloaded.tagPresence.isEmpty());
        QVERIFY(!unloaded.commonRating);
        // Three selected, two loaded, a tag on both: all.
        const auto partial = BatchSelectionState::fromAssets({"x", "a", "b"}, {asset("a", 3, {{"g", {tag("t")}}}), asset("b", 3, {{"g", {tag("t")}}})});
        // The count includes x, which is not loaded, but presence is judged on the loaded assets
        // alone: 2 of 2 carry the tag, so it is on all. The anchor likewise passes over x and
        // lands on a.
        QCOMPARE(partial.count(), 3);
        QCOMPARE(partial.presenceOf("t"), TagPresence::all);
        QCOMPARE(partial.anchorAssetId(), QStringLiteral("a"));
        // A tag under two groups of one asset, missing on the other: some.
        const auto twice = BatchSelectionState::fromAssets({"a", "b"}, {asset("a", {}, {{"g1", {tag("t")}}, {"g2", {tag("t")}}}), asset("b")});
        // The tag occurs twice among two selected assets, so counting occurrences would report
        // all. Counted once per asset it is 1 of 2, hence some.
        QCOMPARE(twice.presenceOf("t"), TagPresence::some);
        QCOMPARE(twice.presenceOf("absent"), TagPresence::none);
        QList<Asset> three;
        for (const char *id : {"a", "b", "c"})
            three << asset(id, {}, {{"g1", {tag("t")}}, {"g2", {tag("t")}}});
        // Six occurrences on three assets must still read as 3 of 3.
        QCOMPARE(BatchSelectionState::fromAssets({"a", "b", "c"}, three).presenceOf("t"), TagPresence::all);

        // One rating per asset, then the shared rating and the mixed flag expected for them.
        struct Case {
            QList<std::optional<quint8>> ratings;
            std::optional<quint8> common;
            bool mixed;
        };
        // A missing rating counts as a value of its own: 3 beside an unrated asset is mixed, two
        // unrated assets are not. Both give an empty common rating, so the flag is what tells them
        // apart.
        const QList<Case> cases{{{3, 3, 3}, 3, false}, {{3, std::nullopt}, std::nullopt, true},
                                {{std::nullopt, std::nullopt}, std::nullopt, false}, {{4}, 4, false}};
        for (const Case &c : cases) {
            QList<Asset> assets;
            QStringList ids;
            for (const auto &r : c.ratings) {
                // The size before the append becomes the id, giving 0, 1, 2, and the asset on the
                // next line takes the same id.
                ids << QString::number(ids.size());
                assets << asset(ids.last(), r);
            }
            const auto s = BatchSelectionState::fromAssets(ids, assets);
            QCOMPARE(s.commonRating, c.common);
            QCOMPARE(s.hasMixedRatings, c.mixed);
        }
    }

    void bytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // 102400 / 1024 is exactly 100 and is shown without a decimal, unlike 1.0 and 1.5 above.
        QTest::newRow("102400") << qint64(102400) << "100 KB";
        // 1048575 / 1024 is about 1023.999. The unit is chosen before rounding, so the value stays
        // in KB and reads 1024; one byte more moves it to MB.
        QTest::newRow("1048575") << qint64(1048575) << "1024 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        // The first factor is 64 bits wide, so the whole product is too; 5368709120 would not fit
        // a 32-bit int.
        QTest::newRow("5 GiB") << qint64(5) * 1024 * 1024 * 1024 << "5.0 GB";
        QTest::newRow("0") << qint64(0) << "0 B";
    }
    void bytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(batch::formatSelectionBytes(bytes), text);
    }

    void kinds()
    {
        // The bundle type shows that a PDF is recognised by more than its exact type, and the zip
        // that an application type alone does not make a document.
        const QList<std::tuple<QString, QString, QString>> cases{
            {"image/png", "images", "Images"},          {"video/mp4", "videos", "Videos"},
            {"audio/mpeg", "audio", "Audio"},           {"application/pdf", "documents", "Documents"},
            {"text/plain", "documents", "Documents"},   {"application/x-pdf-bundle", "documents", "Documents"},
            {"font/ttf", "other", "Other"},             {"application/zip", "other", "Other"}};
        for (const auto &[mime, key, label] : cases) {
            QCOMPARE(batch::typeKey(mime), key);
            QCOMPARE(batch::selectionTypeLabel(mime), label);
        }
        AppLocalizationsEn en;
        AppLocalizationsFr fr;
        // A key the message has no branch for falls to its "other" text, in each language.
        QCOMPARE(en.select("batchSelectionTypeLabel", "fonts"), QStringLiteral("Other"));
        QCOMPARE(fr.select("batchSelectionTypeLabel", "fonts"), QStringLiteral("Autres"));
        QCOMPARE(fr.select("batchSelectionTypeLabel", "videos"), QStringLiteral("Vidéos"));
    }

    void sections()
    {
        QCOMPARE(batch::sectionKeys(std::nullopt),
                 (QStringList{"batch_properties", "batch_tags", "batch_folders", "batch_selection_info"}));
        DetailsPanelSettingsState s;
        // Histogram and exif have no batch section and drop out. Tags, folders and the selection
        // info are not added back when the order leaves them out.
        s.sectionOrder = {"histogram", "properties", "exif"};
        QCOMPARE(batch::sectionKeys(s), QStringList{"batch_properties"});
        // Starts again from the defaults, so the short order above does not hide the effect of the
        // tag switch.
        s = DetailsPanelSettingsState();
        s.showTags = false;
        QCOMPARE(batch::sectionKeys(s), (QStringList{"batch_properties", "batch_folders", "batch_selection_info"}));
    }

    void storage()
    {
        Asset managed = asset("m");
        managed.isManaged = true;
        // Relies on an asset being unmanaged unless told otherwise.
        const Asset referenced = asset("r");
        QCOMPARE(batch::storageOf({managed, managed}), batch::Storage::managed);
        // An empty list has nothing to judge by and still needs an answer, which is managed.
        QCOMPARE(batch::storageOf({}), batch::Storage::managed);
        QCOMPARE(batch::storageOf({referenced}), batch::Storage::referenced);
        QCOMPARE(batch::storageOf({managed, managed, referenced}), batch::Storage::mixed);
    }

    void commonFolders()
    {
        // Folder A is missing from the third asset and C is on the second alone, so B is what
        // remains of the intersection.
        QCOMPARE(folderIds(batch::commonFolders({inFolders("1", {"A", "B"}), inFolders("2", {"B", "A", "C"}), inFolders("3", {"B"})})),
                 QStringList{"B"});
        QVERIFY(batch::commonFolders({inFolders("1", {"A"}), inFolders("2", {})}).isEmpty());
        QVERIFY(batch::commonFolders({}).isEmpty());
        // The result follows the first asset's order, C then A, although the second lists them the
        // other way round.
        QCOMPARE(folderIds(batch::commonFolders({inFolders("1", {"C", "A"}), inFolders("2", {"A", "C"})})), (QStringList{"C", "A"}));
    }

    void commonValuesAndStems()
    {
        // A missing value beside A makes the result mixed and its text empty, while values missing
        // everywhere agree and are not mixed.
        QCOMPARE(batch::commonValue({QStringLiteral("A"), QStringLiteral("A"), std::nullopt}), (batch::CommonValue{QString(), true}));
        QCOMPARE(batch::commonValue({std::nullopt, std::nullopt}), (batch::CommonValue{QString(), false}));
        QCOMPARE(batch::commonValue({QStringLiteral("A"), QStringLiteral("A")}), (batch::CommonValue{"A", false}));
        QCOMPARE(batch::commonValue({}), (batch::CommonValue{QString(), false}));
        // Names are compared without their extensions here, so a.jpg and a.png share the stem a.
        QCOMPARE(batch::commonValue({batch::stem("a.jpg"), batch::stem("a.png")}), (batch::CommonValue{"a", false}));
        QCOMPARE(batch::stem("photo.final.jpg"), QStringLiteral("photo.final"));
        // A leading dot does not start an extension; cutting there would leave nothing of the
        // name.
        QCOMPARE(batch::stem(".env"), QStringLiteral(".env"));
        QCOMPARE(batch::stem("README"), QStringLiteral("README"));
    }

    void stars()
    {
        // Clicking the star that equals the shared rating clears it; a different star replaces it.
        QCOMPARE(batch::starClick(3, false, 3), std::nullopt);
        QCOMPARE(batch::starClick(3, false, 4), std::optional<quint8>(4));
        // Mixed ratings leave no shared value to clear, so the click sets 3.
        QCOMPARE(batch::starClick(std::nullopt, true, 3), std::optional<quint8>(3));
        QCOMPARE(batch::starClick(std::nullopt, false, 1), std::optional<quint8>(1));
    }

    void messages()
    {
        // Neither letter case nor a region after the language may matter.
        for (const char *name : {"fr", "FR", "fr_CA"})
            QVERIFY2(batch::isFrenchLocale(QLatin1String(name)), name);
        QVERIFY(!batch::isFrenchLocale("en"));
        QVERIFY(!batch::isFrenchLocale("de"));

        AppLocalizationsEn en;
        AppLocalizationsFr fr;
        const NamedLocale canadian(QStringLiteral("fr_CA")); // English texts, French by its name
        const QString socket = QStringLiteral("Could not reach the Quonta library service: Connection refused");
        // The known opening is translated, while the detail after the colon is carried over as it
        // came.
        QCOMPARE(batch::localizeBatchEditError(fr, socket),
                 QStringLiteral("Impossible de joindre le service de bibliothèque Quonta : Connection refused"));
        // The name passes the French check, but the texts come from the object handed in, and
        // those are English.
        QCOMPARE(batch::localizeBatchEditError(canadian, socket), QStringLiteral("Could not reach the Quonta library service: Connection refused"));
        const QString failed = QStringLiteral("Batch edit failed (500): disk full");
        // The status code is carried into the translated sentence along with the detail.
        QCOMPARE(batch::localizeBatchEditError(fr, failed), QStringLiteral("La modification par lot a échoué (500): disk full"));
        QCOMPARE(batch::localizeBatchEditError(fr, "The Quonta library service returned an invalid response."),
                 QStringLiteral("Le service de bibliothèque Quonta a renvoyé une réponse invalide."));
        QCOMPARE(batch::localizeBatchEditError(fr, "The current library is still starting. Try again in a moment."),
                 QStringLiteral("La bibliothèque actuelle est encore en cours de démarrage. Réessayez dans un instant."));
        // A sentence that is not recognised comes back unchanged, so the message is not lost.
        QCOMPARE(batch::localizeBatchEditError(fr, "An engine's own sentence."), QStringLiteral("An engine's own sentence."));
        for (const QString &text : {socket, failed, QStringLiteral("The Quonta library service returned an invalid response.")})
            QCOMPARE(batch::localizeBatchEditError(en, text), text);
        QCOMPARE(batch::batchRenamePreviewError(fr, "Managed file is missing"), QStringLiteral("Le fichier géré est introuvable"));
        QCOMPARE(batch::batchRenamePreviewError(fr, "Something else"), QStringLiteral("Something else"));
        QCOMPARE(batch::batchRenamePreviewError(en, "Managed file is missing"), QStringLiteral("Managed file is missing"));

        // Plurals only where they are asked for.
        QCOMPARE(en.batchRatingStars(0), QStringLiteral("0 stars"));
        QCOMPARE(en.batchRatingStars(1), QStringLiteral("1 star"));
        QCOMPARE(fr.batchRatingStars(2), QStringLiteral("2 étoiles"));
        QCOMPARE(fr.batchRatingStars(1), QStringLiteral("1 étoile"));
        QCOMPARE(en.batchThumbnailFailures(1), QStringLiteral("1 failed"));
        QCOMPARE(en.batchThumbnailFailures(2), QStringLiteral("2 failed"));
        // Zero is pinned to the plural. The usual French plural rule, which groups 0 with 1, would
        // give "0 échec" and fail here.
        QCOMPARE(fr.batchThumbnailFailures(0), QStringLiteral("0 échecs"));
        QCOMPARE(fr.batchThumbnailFailures(1), QStringLiteral("1 échec"));
        QCOMPARE(fillMessage(en.batchRenameSelectedCount(), {{"count", "1"}}), QStringLiteral("1 selected"));
        // The label is inserted as given, so an English label stays English inside the French
        // title.
        QCOMPARE(fillMessage(fr.batchEditTitle(), {{"label", "Title"}}), QStringLiteral("Modifier : Title"));
    }
};

// Runs on a core application, so no display is needed.
QTEST_GUILESS_MAIN(BatchRulesTest)
#include "batch_rules_test.moc"
