/*
 * Checks how a localized string turns a table entry, its arguments and its variables into text,
 * and when it delivers that text again. A test usually selects a locale, connects a handler, and
 * calls Frames() so that pending table loads finish and the handler runs. After that, changes to
 * variables, references or global groups are expected to arrive at once, unless a table must first
 * be loaded. Load and unload counts show that tables are held just as long as something uses them.
 * The later tests cover the string database itself and a string stored as a component field.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/LocalizedStringDatabase.h"
#include "engine/localization/Variables.h"
#include "engine/localization/VariablesGroupAsset.h"
#include "tests/engine/localization/LocalizationFixture.h"

namespace engine::localization {
namespace {

using engine::json::Json;

// Both locales define the same entries except "Broken", which exists in English alone and names a
// variable that no test supplies. "UI" and "Items" are separate tables, so a string can be moved
// to one that has not been loaded yet.
class LocalizedStringTest : public testing::LocalizationFixture {
protected:
    LocalizedStringTest()
    {
        AddStringTable("UI", "en",
            {{"Welcome", "Welcome, {name}!"}, {"Count", "{0} of {1:D2}"}, {"Gold", "Gold: {global.gold:N0}"},
                {"Title", "Title"}, {"Wrap", "[{inner}]"}, {"Broken", "Hi {nobody}"}});
        AddStringTable("UI", "zh-TW",
            {{"Welcome", "歡迎, {name}!"}, {"Count", "{0} / {1:D2}"}, {"Gold", "金幣: {global.gold:N0}"},
                {"Title", "標題"}, {"Wrap", "【{inner}】"}});
        AddStringTable("Items", "en", {{"Sword", "Sword of {owner}"}});
        AddStringTable("Items", "zh-TW", {{"Sword", "{owner}之劍"}});
    }

    // Connects a recorder of every text the string delivers.
    Connection Record(LocalizedString& s)
    {
        // Several strings may record into the same list, so its order is the order of delivery
        // across them.
        return s.StringChanged().Connect([this](const std::string& text) { texts_.push_back(text); });
    }

    std::vector<std::string> texts_;
};

TEST_F(LocalizedStringTest, ALiveStringDeliversWhenItsTableArrivesAndAfterEachLocaleSwitch)
{
    // The locale is chosen before connecting, since a table is looked up by name and locale
    // together.
    LocalizationSettings::SetSelectedLocale(en_);
    LocalizedString s("UI", "Welcome");
    s.Add("name", std::make_shared<StringVariable>("Ann"));
    Connection c = Record(s);
    EXPECT_TRUE(texts_.empty()) << "the table is still loading";
    Frames();
    EXPECT_EQ(texts_, (std::vector<std::string> {"Welcome, Ann!"}));

    LocalizationSettings::SetSelectedLocale(zhTW_);
    Frames();
    EXPECT_EQ(texts_.back(), "歡迎, Ann!");
    // The English table goes away only because this string was its sole user.
    EXPECT_EQ(Unloads("UI", "en"), 1) << "the old locale's table is released";

    // Back to a table that is no longer loaded: it loads again.
    LocalizationSettings::SetSelectedLocale(en_);
    // Unlike a switch to a table that something still holds, this one needs frames before the new
    // text arrives.
    Frames();
    EXPECT_EQ(texts_.back(), "Welcome, Ann!");
    // One load came from connecting, the second from coming back after the table had been
    // released.
    EXPECT_EQ(Loads("UI", "en"), 2);

    c.Disconnect();
    EXPECT_FALSE(s.IsLive());
    Frames();
    // The first unload followed the switch to zh-TW, the second follows the disconnect.
    EXPECT_EQ(Unloads("UI", "en"), 2) << "no listener, no table";
}

TEST_F(LocalizedStringTest, ASwitchToPreloadedTablesRefreshesAtOnce)
{
    LocalizationSettings::SetSelectedLocale(en_);
    LocalizedString s("UI", "Title");
    Connection c = Record(s);
    Frames();
    // This handle keeps the zh-TW table loaded although the selected locale is still English.
    auto held = LocalizationSettings::StringDatabase().GetTableAsync("UI", zhTW_);
    Frames();
    ASSERT_TRUE(held.IsDone());
    LocalizationSettings::SetSelectedLocale(zhTW_);
    // There is no Frames() between the switch and this check: with the table in memory, the new
    // text must be delivered inside SetSelectedLocale.
    EXPECT_EQ(texts_, (std::vector<std::string> {"Title", "標題"}));
    held.Release();
}

TEST_F(LocalizedStringTest, ReferenceVariableAndArgumentChangesRefreshALiveString)
{
    LocalizationSettings::SetSelectedLocale(en_);
    auto name = std::make_shared<StringVariable>("Ann");
    LocalizedString s("UI", "Welcome");
    s.Add("name", name);
    Connection c = Record(s);
    Frames();
    // Dropping the first delivery leaves only what the two SetValue calls cause.
    texts_.clear();

    name->SetValue("Bo");
    name->SetValue("Bo");
    EXPECT_EQ(texts_, (std::vector<std::string> {"Welcome, Bo!"})) << "an unchanged value refreshes nothing";

    // Arguments fill numbered placeholders: in "{0} of {1:D2}" the 1 is shown as it is and the 2
    // is padded to two digits, giving "1 of 02".
    s.Arguments = {engine::Value(1), engine::Value(2)};
    s.SetTableEntryReference("Count");
    EXPECT_EQ(texts_.back(), "1 of 02");
    s.Arguments[0] = engine::Value(3);
    // An element of Arguments was changed in place, so the new text is asked for explicitly here,
    // unlike a variable's SetValue, which refreshes by itself.
    s.RefreshString();
    EXPECT_EQ(texts_.back(), "3 of 02");

    // The variable no longer shown does not refresh; a replaced one is listened to anew.
    const std::size_t before = texts_.size();
    // The entry is now "Count", which does not read "name", so this change must not produce a
    // delivery.
    name->SetValue("Cy");
    EXPECT_EQ(texts_.size(), before);
    s.SetReference("Items", "Sword");
    // "Items" was not loaded for this string before, so the new reference needs frames first.
    Frames();
    auto owner = std::make_shared<StringVariable>("Di");
    // Adding a variable to a live string refreshes it without frames: the {owner} placeholder that
    // had no value now resolves to "Di".
    s.Add("owner", owner);
    EXPECT_EQ(texts_.back(), "Sword of Di");
    owner->SetValue("Ed");
    EXPECT_EQ(texts_.back(), "Sword of Ed");
}

TEST_F(LocalizedStringTest, GlobalGroupsRefreshTheStringsThatShowThem)
{
    LocalizationSettings::SetSelectedLocale(en_);
    // The group is a local object that the settings reach through a Ref, so its name is removed
    // from the settings before the test ends.
    VariablesGroupAsset global;
    LocalizationSettings::AddGlobalVariablesGroup("global", Ref<VariablesGroupAsset>(&global));
    LocalizedString gold("UI", "Gold");
    LocalizedString title("UI", "Title");
    Connection c1 = Record(gold);
    int titleTexts = 0;
    Connection c2 = title.StringChanged().Connect([&](const std::string&) { ++titleTexts; });
    Frames();
    // The group has no "gold" yet, and a placeholder without a value stays in the text as written.
    EXPECT_EQ(texts_.back(), "Gold: {global.gold:N0}");
    // An unresolved placeholder logs a warning, so the entries recorded so far are dropped.
    log_.entries.clear();

    // Added later: the group says so and the string shows it.
    auto value = std::make_shared<IntVariable>(1500);
    // The string must notice the group's own change here, because it could not listen to a
    // variable that did not exist when it was last formatted.
    global.Add("gold", value);
    EXPECT_EQ(texts_.back(), "Gold: 1,500");
    value->SetValue(2000000);
    EXPECT_EQ(texts_.back(), "Gold: 2,000,000");
    // The single text is the first delivery after loading; adding and changing "gold" caused no
    // second one.
    EXPECT_EQ(titleTexts, 1) << "a string that shows no variable of the group is left alone";

    // Another group under the same name.
    VariablesGroupAsset other;
    other.Add("gold", std::make_shared<IntVariable>(7));
    // Registering under a name already in use replaces the group and refreshes the strings that
    // read it.
    LocalizationSettings::AddGlobalVariablesGroup("global", Ref<VariablesGroupAsset>(&other));
    EXPECT_EQ(texts_.back(), "Gold: 7");
    // This variable belongs to the replaced group, so setting it must leave the "7" on screen.
    value->SetValue(1);
    EXPECT_EQ(texts_.back(), "Gold: 7") << "the replaced group is not listened to any more";
    EXPECT_TRUE(LocalizationSettings::RemoveGlobalVariablesGroup("global"));
    // Removing the group also refreshes: the placeholder is back to its written form.
    EXPECT_EQ(texts_.back(), "Gold: {global.gold:N0}");
}

TEST_F(LocalizedStringTest, ANestedStringShowsItsOwnTableAndRefreshesTheOuterOne)
{
    LocalizationSettings::SetSelectedLocale(en_);
    auto inner = std::make_shared<LocalizedString>("Items", "Sword");
    auto owner = std::make_shared<StringVariable>("Ann");
    inner->Add("owner", owner);
    LocalizedString outer("UI", "Wrap");
    outer.Add("inner", inner);
    // Only the outer string gets a handler; the inner one has its table loaded because the outer
    // text needs it.
    Connection c = Record(outer);
    Frames();
    EXPECT_EQ(texts_.back(), "[Sword of Ann]") << "the nested table is loaded for the outer string";
    // The change travels two levels: the owner variable refreshes the inner string, which in turn
    // refreshes the outer one.
    owner->SetValue("Bo");
    EXPECT_EQ(texts_.back(), "[Sword of Bo]");
    // "UI" is already loaded for the outer string, so the inner one can show its new entry without
    // frames.
    inner->SetReference("UI", "Title");
    EXPECT_EQ(texts_.back(), "[Title]");
    inner->SetReference("Items", "Sword");
    LocalizationSettings::SetSelectedLocale(zhTW_);
    Frames();
    // Both the wrapper and the nested entry must come from zh-TW tables, while the owner keeps the
    // value "Bo" set earlier.
    EXPECT_EQ(texts_.back(), "【Bo之劍】");

    // A string that shows itself stops at the nesting limit instead of recursing forever.
    auto self = std::make_shared<LocalizedString>("UI", "Wrap");
    LocalizedString* raw = self.get();
    // The string now holds a shared pointer to itself, a cycle that would keep it alive after the
    // test lets go of it.
    raw->Add("inner", self);
    Connection selfConnection = raw->StringChanged().Connect([](const std::string&) {});
    Frames();
    // Breaks the ownership cycle so that the string can be destroyed.
    raw->Remove("inner");
}

TEST_F(LocalizedStringTest, MissingPiecesGiveAnEmptyTextAndOneWarningPerProblem)
{
    LocalizationSettings::SetSelectedLocale(en_);
    LocalizedString missingEntry("UI", "Nope");
    LocalizedString broken("UI", "Broken");
    LocalizedString missingTable("NoSuchTable", "X");
    Connection c1 = Record(missingEntry);
    Connection c2 = Record(broken);
    Connection c3 = Record(missingTable);
    Frames();
    missingEntry.RefreshString();
    broken.RefreshString();
    // The first three texts come from loading, with the missing table last because its load must
    // fail first. The two explicit refreshes add the last two.
    EXPECT_EQ(texts_, (std::vector<std::string> {"", "Hi {nobody}", "", "", "Hi {nobody}"}))
        << "a missing table delivers once it has failed";
    int warnings = 0;
    for (const auto& entry : log_.OfType(LogType::Warning)) {
        ++warnings;
        EXPECT_NE(entry.condition.find("Localization"), std::string::npos) << entry.condition;
    }
    // The refreshes repeated two of the problems without adding warnings: one for the entry, one
    // for the variable and two for the table make four.
    EXPECT_EQ(warnings, 4) << "the entry, the variable, the table's failed load and the table's absence";
    // A string that refers to no table or entry gives an empty text.
    EXPECT_EQ(LocalizedString().GetLocalizedString(), "");
    EXPECT_EQ(LocalizedString("UI", "Title").GetLocalizedString(), "Title") << "the table is loaded for the others";
}

TEST_F(LocalizedStringTest, HandlersMayDestroyStringsWhileTheyAreRefreshed)
{
    LocalizationSettings::SetSelectedLocale(en_);
    auto first = std::make_unique<LocalizedString>("UI", "Title");
    auto second = std::make_unique<LocalizedString>("UI", "Title");
    auto third = std::make_unique<LocalizedString>("UI", "Title");
    int calls = 0;
    Connection c1 = first->StringChanged().Connect([&](const std::string&) {
        ++calls;
        // Runs while the strings are being notified, so the notifying code must cope with a string
        // vanishing before its turn. On the second round the pointer is already null and reset
        // does nothing.
        second.reset();
    });
    Connection c2 = second->StringChanged().Connect([&](const std::string&) { ++calls; });
    Connection c3 = third->StringChanged().Connect([&](const std::string&) {
        ++calls;
        third.reset(); // itself, from its own handler
    });
    Frames();
    // The first and third handlers make two calls; the second string was gone before it was
    // reached.
    EXPECT_EQ(calls, 2) << "the destroyed string is not called";
    LocalizationSettings::SetSelectedLocale(zhTW_);
    Frames();
    // Only the first string is left to follow the locale switch, which adds one call.
    EXPECT_EQ(calls, 3);
    c2.Disconnect(); // outlived its string: does nothing
    c3.Disconnect();
}

TEST_F(LocalizedStringTest, ALateHandlerGetsTheCurrentTextAloneAndCopiesHaveNoHandlers)
{
    LocalizationSettings::SetSelectedLocale(en_);
    LocalizedString s("UI", "Title");
    Connection c1 = Record(s);
    Frames();
    std::vector<std::string> late;
    Connection c2 = s.StringChanged().Connect([&](const std::string& text) { late.push_back(text); });
    // Connecting to a string whose text is ready calls the new handler at once, inside Connect,
    // and the earlier handler is not called again.
    EXPECT_EQ(late, (std::vector<std::string> {"Title"}));
    EXPECT_EQ(texts_.size(), 1u);

    auto count = std::make_shared<IntVariable>(1);
    s.Add("count", count);
    LocalizedString copy = s;
    // A copy takes over the reference and clones of the variables, but no handlers, so it is not
    // live.
    EXPECT_FALSE(copy.IsLive());
    EXPECT_EQ(copy.TableEntryReference().key, "Title");
    auto* copied = dynamic_cast<IntVariable*>(copy.TryGetVariable("count"));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, count.get()) << "the copy has its own variables";
    EXPECT_EQ(copied->Value(), 1);

    // Assigning into a live string keeps its handlers, who get the new text.
    s = LocalizedString("UI", "Welcome");
    EXPECT_EQ(texts_.back(), "Welcome, {name}!");
    EXPECT_EQ(s.TryGetVariable("count"), nullptr);
}

TEST_F(LocalizedStringTest, TheAsyncTextWaitsForTheTable)
{
    LocalizationSettings::SetSelectedLocale(zhTW_);
    LocalizedString s("UI", "Count");
    s.Arguments = {engine::Value(4), engine::Value(5)};
    auto text = s.GetLocalizedStringAsync();
    EXPECT_FALSE(text.IsDone());
    Frames();
    ASSERT_EQ(text.Status(), content::AsyncOperationStatus::Succeeded);
    EXPECT_EQ(text.Result(), "4 / 05");
    text.Release();

    // The temporary string is destroyed at the end of this statement, yet the operation still
    // completes. A missing entry makes it fail, whereas GetLocalizedString gives an empty text.
    auto missing = LocalizedString("UI", "Nope").GetLocalizedStringAsync();
    Frames();
    EXPECT_EQ(missing.Status(), content::AsyncOperationStatus::Failed);
    missing.Release();
    Frames();
    // Comparing the two counts shows that each load was matched by an unload once both operations
    // were released.
    EXPECT_EQ(Unloads("UI", "zh-TW"), Loads("UI", "zh-TW")) << "nothing stays loaded";
}

TEST_F(LocalizedStringTest, TheDatabaseHandsOutTablesAndResolvesEntriesAtOnce)
{
    LocalizedStringDatabase& db = LocalizationSettings::StringDatabase();
    // Without an explicit locale the selected one is used, and none has been selected so far.
    auto none = db.GetTableAsync("UI");
    Frames();
    EXPECT_EQ(none.Status(), content::AsyncOperationStatus::Failed) << "no locale selected";
    none.Release();

    LocalizationSettings::SetSelectedLocale(en_);
    auto missing = db.GetTableAsync("Nope");
    Frames();
    ASSERT_EQ(missing.Status(), content::AsyncOperationStatus::Failed);
    try {
        std::rethrow_exception(missing.OperationException());
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Localization: there is no string table 'Nope' for the locale 'en'.");
    }
    missing.Release();

    // An explicit locale overrides the selected one, which is English here.
    auto table = db.GetTableAsync("UI", zhTW_);
    Frames();
    ASSERT_TRUE(table.Result());
    EXPECT_EQ(table.Result()->LocaleIdentifier(), "zh-TW");
    EXPECT_EQ(*table.Result()->GetEntry("Title"), "標題");
    table.Release();

    // At once, loading synchronously; held until released.
    std::vector<engine::Value> args {engine::Value(1), engine::Value(9)};
    // No Frames() is needed: the call loads the table itself, and the database then keeps it in
    // use under its name.
    EXPECT_EQ(db.GetLocalizedString("UI", "Count", args), "1 of 09");
    EXPECT_TRUE(db.IsTableInUse("UI"));
    LocalizationSettings::SetSelectedLocale(zhTW_);
    Frames();
    EXPECT_EQ(db.GetLocalizedString("UI", "Count", args), "1 / 09") << "a held table follows the locale";
    db.ReleaseTable("UI");
    EXPECT_FALSE(db.IsTableInUse("UI"));
    EXPECT_EQ(db.GetLocalizedString("UI", "Nope"), "");
}

TEST_F(LocalizedStringTest, PreloadedTablesStayUntilReleased)
{
    LocalizationSettings::SetSelectedLocale(en_);
    LocalizedStringDatabase& db = LocalizationSettings::StringDatabase();
    const std::vector<std::string> names {"UI", "Items", "Nope"};
    auto preload = db.PreloadTables(names);
    Frames();
    // "Nope" has no table in either locale, yet the preload as a whole succeeds.
    EXPECT_EQ(preload.Status(), content::AsyncOperationStatus::Succeeded) << "whatever the tables' outcome";
    // Releasing the operation does not unload the tables, because the database holds them until
    // ReleaseTable is called for each name.
    preload.Release();
    ASSERT_NE(db.FindLoadedTable("Items"), nullptr);
    EXPECT_EQ(LocalizedString("Items", "Sword").GetLocalizedString(), "Sword of {owner}");
    db.ReleaseTable("Items");
    Frames();
    EXPECT_EQ(db.FindLoadedTable("Items"), nullptr);
    EXPECT_EQ(Unloads("Items", "en"), 1);
    // ReleaseTable works on one name at a time, so "UI" remains loaded.
    EXPECT_NE(db.FindLoadedTable("UI"), nullptr);
}

// A component with a localized string field, as views author them.
class Labelled : public Component {
public:
    LocalizedString label;
    // Ties the "label" key in a document to the member, for reading as well as writing.
    static void RegisterFields(FieldTable<Labelled>& t) { t.Field("label", &Labelled::label); }
};

TEST_F(LocalizedStringTest, AsAFieldItIsAPlainRecordWithItsVariables)
{
    // The component type must be registered before a document that names it can be instantiated.
    ComponentRegistry::Register<Labelled>();
    // The label carries three variables: a plain string, one of an unknown type, and a nested
    // localized string with its own table reference.
    const Json document = {{"name", "Root"}, {"id", 1},
        {"components",
            Json::array({{{"type", TypeName<Labelled>()}, {"id", 2},
                {"fields",
                    {{"label",
                        {{"tableReference", "UI"}, {"entryReference", "Welcome"},
                            {"variables",
                                {{"name",
                                     {{"type", "engine.localization.StringVariable"}, {"fields", {{"value", "Ann"}}}}},
                                    {"bad", {{"type", "engine.localization.NoSuchVariable"}}},
                                    {"inner",
                                        {{"type", "engine.localization.LocalizedString"},
                                            {"fields",
                                                {{"tableReference", "Items"},
                                                    {"entryReference", "Sword"}}}}}}}}}}}}})}};
    Ref<GameObject> root = ObjectDocument::Instantiate(document);
    ASSERT_TRUE(root);
    Ref<Labelled> labelled = root->GetComponent<Labelled>();
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->label.TableReference().name, "UI");
    EXPECT_EQ(labelled->label.TableEntryReference().key, "Welcome");
    EXPECT_EQ(labelled->label.Variables().Size(), 2u) << "the bad variable is left out";
    // The unknown type costs one logged error and its own entry, while the rest of the object is
    // still built.
    EXPECT_EQ(log_.Count(LogType::Error), 1);
    auto* inner = dynamic_cast<LocalizedString*>(labelled->label.TryGetVariable("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->TableReference().name, "Items");

    Ref<GameObject> copy = engine::Instantiate(*root);
    Ref<Labelled> copied = copy->GetComponent<Labelled>();
    EXPECT_EQ(copied->label.TableEntryReference().key, "Welcome");
    // Copying the object must clone the variables; a shared one would let a change in one label
    // show up in the other.
    EXPECT_NE(copied->label.TryGetVariable("name"), labelled->label.TryGetVariable("name"));
    EXPECT_EQ(dynamic_cast<StringVariable*>(copied->label.TryGetVariable("name"))->Value(), "Ann");

    const Json written = ObjectDocument::Write(*copy);
    // The search text has no space after the colon because dump() without arguments writes compact
    // JSON.
    EXPECT_NE(written.dump().find("\"entryReference\":\"Welcome\""), std::string::npos) << written.dump();
}

} // namespace
} // namespace engine::localization
