// The export's rules without views, as tables.
#include "logic/export_rules.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace ExportConversion;

namespace {

// Checks the export's plain functions against fixed inputs: sizes, file names, which assets can be
// converted, typed numbers, engine errors, the JSON sent and read, and the counts shown to the
// user. asset() and jobText() build inputs with just the parts a check varies. The tests share no
// state and need neither an engine nor a window, so they can run in any order. EXPECT checks let
// the remaining rows of a table run after one has failed.
Asset asset(const QString &mime, bool animated = false, bool missing = false)
{
    Asset a;
    a.mimeType = mime;
    a.isAnimated = animated;
    a.isMissing = missing;
    return a;
}

// `extra` is pasted in as raw JSON between two commas, so it has to hold at least one complete
// member; an empty string would make the text invalid. The default gives a job with its item half
// done.
QByteArray jobText(const std::string &item, const std::string &extra = R"("processing_progress":0.5)")
{
    return QByteArray::fromStdString(R"({"id":"j","stage":"processing","finished":false,"cancel_requested":false,"error":null,)" +
                                     extra + R"(,"items":[)" + item + "]}");
}

} // namespace

// The scale is the smaller of the two ratios: fitting 4000x3000 into 1920x1080 gives min(0.48,
// 0.36) = 0.36, so 1440x1080. A longest edge of 1920 gives 0.48, so 1920x1440.
TEST(ExportRules, OutputSizes)
{
    struct Case {
        ExportResizeOptions rule;
        int w, h;
        // Video sizes are brought down to even numbers: 1001x601 at 100 percent becomes 1000x600.
        bool video;
        QPair<int, int> expected;
    };
    // The edges of the rule: 150 percent does not enlarge 800x600, an unknown size of 0x0 stays
    // 0x0, and 1 percent of 1x1 stops at one pixel instead of reaching zero. In the last row the
    // fit gives 100x50, where the edge of 50 would give 50x25 and 10 percent 40x20.
    for (const Case &c : std::vector<Case>{
             {{QPair<int, int>(1920, 1080), std::nullopt, std::nullopt}, 4000, 3000, false, {1440, 1080}},
             {{std::nullopt, 1920, std::nullopt}, 4000, 3000, false, {1920, 1440}},
             {{std::nullopt, std::nullopt, 150}, 800, 600, false, {800, 600}},
             {{std::nullopt, std::nullopt, 100}, 1001, 601, true, {1000, 600}},
             {{}, 0, 0, false, {0, 0}},
             {{std::nullopt, std::nullopt, 1}, 1, 1, false, {1, 1}},
             // fit wins over the others
             {{QPair<int, int>(100, 100), 50, 10}, 400, 200, false, {100, 50}},
         })
        EXPECT_EQ(outputDimensions(c.rule, c.w, c.h, c.video), c.expected) << c.w << "x" << c.h;
}

TEST(ExportRules, NamesConvertibilityAndTheNumberFilter)
{
    struct Name {
        const char *in;
        ExportFormat format;
        const char *out;
    };
    // Only the last suffix is replaced, so "a.b.png" keeps its "a.b". A leading dot starts a name,
    // not a suffix, which is why ".hidden" gains ".png" instead of losing everything. The original
    // format leaves the name as it is.
    for (const Name &n : std::vector<Name>{{"a.png", ExportFormat::jpeg, "a.jpg"},
                                           {".hidden", ExportFormat::png, ".hidden.png"},
                                           {"a.b.png", ExportFormat::webp, "a.b.webp"},
                                           {"clip.mov", ExportFormat::original, "clip.mov"},
                                           {"clip.mov", ExportFormat::webm, "clip.webm"}})
        EXPECT_EQ(proposedExportFilename(QString::fromUtf8(n.in), n.format), QString::fromUtf8(n.out)) << n.in;

    // The MIME type is matched without regard to case.
    EXPECT_TRUE(isConvertibleExportAsset(asset("image/JPEG"), ExportFormat::png));
    EXPECT_FALSE(isConvertibleExportAsset(asset("image/webp", true), ExportFormat::png));
    // Animated images are refused even when the format stays the same, and so are missing files.
    EXPECT_FALSE(isConvertibleExportAsset(asset("image/webp", true), ExportFormat::original));
    EXPECT_FALSE(isConvertibleExportAsset(asset("image/png", false, true), ExportFormat::original));
    // The animated flag does not count against a video.
    EXPECT_TRUE(isConvertibleExportAsset(asset("video/quicktime", true), ExportFormat::webm));
    EXPECT_FALSE(isConvertibleExportAsset(asset("video/mp4"), ExportFormat::jpeg));
    EXPECT_FALSE(isConvertibleExportAsset(asset("image/gif"), ExportFormat::original));

    // The limit itself is accepted, one more is not. Empty text passes, so a field can be cleared
    // while typing, but a zero does not.
    for (const auto &[text, accepted] : std::vector<std::pair<const char *, bool>>{
             {"0", false}, {"4000", true}, {"4001", false}, {"40000", false}, {"", true}, {"12a", false}, {"1", true}})
        EXPECT_EQ(boundedIntegerAccepts(QString::fromUtf8(text), 4000), accepted) << text;

    // An outdated engine is recognised by its error text alone. The format name must stand in
    // straight quotes or backticks, and of the two unknown fields only `resize_overrides` counts.
    for (const auto &[error, outdated] : std::vector<std::pair<const char *, bool>>{
             {"unknown variant 'webm', expected one of", true},
             {"unknown variant `avi`", true},
             {"unknown variant webm", false},
             {"unknown field `resize_overrides`", true},
             {"unknown field `other`", false},
             {"disk full", false}})
        EXPECT_EQ(needsUpdatedExportBackend(QString::fromUtf8(error)), outdated) << error;
}

TEST(ExportRules, RecipeAndRequestKeepTheEnginesKeyOrder)
{
    ExportRecipe recipe;
    recipe.format = ExportFormat::jpeg;
    recipe.longestEdge = 1920;
    recipe.targetBytes = 512000;
    // Compared as bytes, since parsing would lose the key order. Unset options are written as
    // null, not left out.
    EXPECT_EQ(recipe.toJson(), QByteArray(R"({"format":"jpeg","fit":null,"longest_edge":1920,"scale_percent":null,"quality":90,)"
                                          R"("target_bytes":512000,"background":[255,255,255],"save_to_library":false,"folder_id":null})"));
    EXPECT_EQ((ExportResizeOptions{QPair<int, int>(2, 3), std::nullopt, std::nullopt}.toJson()),
              QByteArray(R"({"fit":[2,3],"longest_edge":null,"scale_percent":null})"));
    const auto request = nlohmann::json::parse(prepareRequestJson({QStringLiteral("a")}, QStringLiteral("/out"), recipe).toStdString());
    // Without overrides the key is absent, so an engine that does not know the field is not sent
    // it.
    EXPECT_FALSE(request.contains("resize_overrides"));
    recipe.resizeOverrides[QStringLiteral("a")] = {std::nullopt, std::nullopt, 50};
    const auto withOverride = nlohmann::json::parse(prepareRequestJson({QStringLiteral("a")}, QStringLiteral("/out"), recipe).toStdString());
    // The override stands beside the recipe's own longest edge of 1920, which the recipe still
    // carries.
    EXPECT_EQ(withOverride["resize_overrides"]["a"]["scale_percent"], 50);
    EXPECT_EQ(withOverride["asset_ids"], nlohmann::json::array({"a"}));
}

TEST(ExportRules, RepliesAreReadStrictly)
{
    const ExportSnapshot plan = planFromJson(
        R"({"id":"p","items":[{"source":{"name":"a.jpg"},"exclusion":null,"dimensions":[4,3],"input_bytes":10,"has_alpha":false},)"
        R"({"source":{"name":""},"exclusion":"missingSource","dimensions":null,"input_bytes":0,"has_alpha":false}]})");
    // The reply carries neither stage nor item states; the reader fills them in. No exclusion
    // gives "pending", a reason gives "unavailable" with that reason as the message.
    EXPECT_EQ(plan.stage, QStringLiteral("review"));
    EXPECT_EQ(plan.items[0].state, QStringLiteral("pending"));
    EXPECT_EQ(plan.items[1].state, QStringLiteral("unavailable"));
    EXPECT_EQ(plan.items[1].message, QStringLiteral("missingSource"));
    EXPECT_EQ(plan.items[0].saveState, QStringLiteral("not_requested"));
    // One excluded item does not block the start while another is pending.
    EXPECT_TRUE(plan.canStart());
    EXPECT_EQ(plan.exclusions(), 1);

    const std::string item = R"({"name":"a","state":"processing","error":null,"dimensions":null,"input_bytes":10})";
    const ExportSnapshot job = jobFromJson(jobText(item));
    EXPECT_EQ(job.items[0].saveState, QStringLiteral("not_requested"));
    // No item is completed and the one under way is at 0.5, so the job is at (0 + 0.5) / 1.
    EXPECT_DOUBLE_EQ(job.progress(), 0.5);
    EXPECT_DOUBLE_EQ(jobFromJson(jobText(item, R"("processing_progress":null)")).progress(), 0.0);
    // Capped below one item's share.
    EXPECT_DOUBLE_EQ(jobFromJson(jobText(item, R"("processing_progress":7)")).progress(), 0.99);

    // Wrong shapes have to end in std::runtime_error. An exception of the JSON library is not
    // derived from it and would fail the check.
    for (const QByteArray &bad : {QByteArray("[1]"), QByteArray("nope"),
                                  QByteArray(R"({"id":"p","items":[{"source":{"name":"a"},"exclusion":null,"input_bytes":1}]})"),
                                  jobText(R"({"name":"a","state":"failed","input_bytes":1,"saved_asset_id":5})"),
                                  jobText(R"({"name":"a","state":"failed"})"),
                                  QByteArray(R"({"id":"j","stage":"x","finished":false,"items":[]})")}) {
        // The opening characters choose the reader: a text starting with id "p" is read as a plan,
        // the others as jobs. A new plan case has to start the same way.
        EXPECT_THROW(bad.startsWith(R"({"id":"p")") ? planFromJson(bad) : jobFromJson(bad), std::runtime_error) << bad.constData();
    }
}

TEST(ExportRules, RowsAndCounts)
{
    ExportEntry e;
    e.inputBytes = 1000;
    EXPECT_FALSE(sizeChangeText(e));
    e.outputBytes = 750;
    // (750 - 1000) / 1000 is -25.0%. Growth is written without a plus sign.
    EXPECT_EQ(sizeChangeText(e), QStringLiteral("-25.0%"));
    e.outputBytes = 1100;
    EXPECT_EQ(sizeChangeText(e), QStringLiteral("10.0%"));
    e.inputBytes = 0;
    // A share of zero input bytes cannot be worked out, so there is no text.
    EXPECT_FALSE(sizeChangeText(e));

    ExportSnapshot s;
    s.isJob = true;
    for (const char *state : {"succeeded", "failed", "interrupted", "partial", "cancelled", "pending"}) {
        ExportEntry item;
        item.state = QString::fromUtf8(state);
        s.items.append(item);
    }
    s.items[0].saveState = QStringLiteral("duplicate");
    // Of the six states only the pending item is still open. One of the five completed counts as
    // neither succeeded nor failed, so the two counts need not add up to completed().
    EXPECT_EQ(s.completed(), 5);
    EXPECT_EQ(s.succeeded(), 1);
    EXPECT_EQ(s.failed(), 3);
    EXPECT_TRUE(s.hasRetryableSaves());
    // A pending item is there, but a job has already been started and cannot be started again.
    EXPECT_FALSE(s.canStart());
    ExportSnapshot allOut;
    allOut.items.append(ExportEntry{.state = QStringLiteral("unavailable")});
    EXPECT_FALSE(allOut.canStart());
}
