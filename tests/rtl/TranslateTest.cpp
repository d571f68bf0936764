// The user's language, the .qm catalogues lrelease makes, and the texts looked up in them.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "rtl/Translate.h"
#include "translations/Translations.h"

namespace tarvelo {
namespace {

// The environment of one case.
std::map<std::string, std::string> gEnv;
// Plays the part of getenv. A name missing from gEnv gives null, while one set to nothing gives
// "", so the cases can tell an unset variable from an empty one. The pointer reaches into gEnv and
// is good only until the map changes.
const char* FromTable(const char* name) {
    const auto found = gEnv.find(name);
    return found == gEnv.end() ? nullptr : found->second.c_str();
}

TEST(Language, ChosenAsGettextChoosesIt) {
    // An environment and the language it must give. Only the part before the territory, encoding
    // or modifier counts: "de_DE@euro" gives "de", "pt_BR" gives "pt".
    const struct {
        std::map<std::string, std::string> env;
        const char* language;
    } cases[] = {
        {{}, "C"},
        {{{"LANG", "C"}}, "C"},
        {{{"LANG", "POSIX"}}, "C"},
        {{{"LANG", "C.UTF-8"}}, "C"},
        {{{"LANG", "ja_JP.UTF-8"}}, "ja"},
        {{{"LANG", "ja_JP.eucJP"}}, "ja"},
        {{{"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANG", "de_DE@euro"}}, "de"},
        {{{"LANG", "pt"}}, "pt"},
        // LC_ALL, then LC_MESSAGES, then LANG; an empty one counts as unset.
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}}, "fr"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "it_IT.UTF-8"}}, "it"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LC_ALL", "C"}}, "C"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", ""}}, "ja"},
        // LANGUAGE's first entry wins, except over the C locale.
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja:en"}}, "ja"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", ":pt_BR:en"}}, "pt"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", ""}}, "ja"},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, "C"},
        {{{"LANGUAGE", "en"}}, "C"},
    };
    for (const auto& c : cases) {
        // FromTable reads the global, so it must be filled before the call. Replacing the whole
        // map keeps variables of the case before out of this one.
        gEnv = c.env;
        std::string said;
        // Spells the environment out for the failure message, as in "LANG=ja_JP.UTF-8 LC_ALL= ".
        for (const auto& [name, value] : c.env) said += name + "=" + value + " ";
        EXPECT_EQ(MessagesLanguage(&FromTable), c.language) << said;
    }
    gEnv.clear();
}

TEST(Language, OnlyJapaneseAndTheCLocaleReadTheSourceTexts) {
    EXPECT_TRUE(SpeaksSourceTexts("ja"));
    EXPECT_TRUE(SpeaksSourceTexts("C"));
    // "jv" shares its first letter with "ja", so comparing one letter would not do.
    // SpeaksSourceTexts and CatalogueBytesFor have to agree: a language that does not read the
    // source texts has catalogue bytes, and one that does has none.
    for (const char* other : {"en", "de", "zh", "jv"}) {
        EXPECT_FALSE(SpeaksSourceTexts(other)) << other;
        EXPECT_FALSE(CatalogueBytesFor(other).empty()) << other;
    }
    EXPECT_TRUE(CatalogueBytesFor("ja").empty());
    EXPECT_TRUE(CatalogueBytesFor("C").empty());
}

TEST(Catalogue, TheBuiltInEnglishOneTranslatesByContextAndSourceText) {
    const auto english = TCatalogue::FromQm(CatalogueBytesFor("en"));
    ASSERT_TRUE(english);
    EXPECT_EQ(english->Language(), "en");
    // A lower bound and not the exact number, so that new texts can be added without touching this
    // test.
    EXPECT_GT(english->Size(), 100u);
    const struct {
        const char* context;
        const char* source;
        const char16_t* translation;  // nullptr: none
    } cases[] = {
        {"ExifSummary", "メーカー", u"Make"},
        {"ExifSummary", "モデル", u"Camera Model Name"},
        {"ExifSummary", "露出時間(秒)", u"Exposure Time (s)"},
        {"ExifTexts", "マニュアル", u"Manual"},
        {"ExifError", "ファイルが見つかりません", u"File not found"},
        {"rtl", "ファイル %1 を開けません。%2", u"Cannot open file %1. %2"},
        {"tarvelo::TPictureActing", "（Ctrl+Z で元に戻せます）", u" (Ctrl+Z to undo)"},
        // The context is part of the key.
        {"ExifTexts", "メーカー", nullptr},
        {"ExifSummary", "no such text", nullptr},
    };
    for (const auto& c : cases) {
        // Find answers a missing entry with null and not with an empty string, so the pointer is
        // compared before the text behind it is read.
        const String* found = english->Find(c.context, c.source);
        if (!c.translation) {
            EXPECT_EQ(found, nullptr) << c.source;
            continue;
        }
        // ASSERT and not EXPECT: it leaves the test before the next line dereferences a null
        // pointer.
        ASSERT_NE(found, nullptr) << c.source;
        EXPECT_EQ(*found, c.translation);
    }
}

TEST(Catalogue, BytesThatAreNoQmFileAreRefusedWhereverTheyEnd) {
    const std::span<const uint8_t> good = CatalogueBytesFor("en");
    EXPECT_EQ(TCatalogue::FromQm({}), nullptr);
    std::vector<uint8_t> wrong(good.begin(), good.end());
    // Flips the fourth byte, inside the 16-byte signature that opens a .qm file. All else stays
    // whole, so the signature alone must cause the refusal.
    wrong[3] ^= 0xFF;
    EXPECT_EQ(TCatalogue::FromQm(wrong), nullptr);
    // Every cut inside a section or a message is refused (a cut at a section's end leaves a
    // smaller, whole catalogue).
    size_t refused = 0;
    // Starts at 16 bytes, the signature with nothing behind it, and grows by one byte up to one
    // short of the whole.
    for (size_t n = 16; n < good.size(); ++n) {
        const auto cut = TCatalogue::FromQm(good.first(n));
        if (!cut) {
            ++refused;
            continue;
        }
        EXPECT_LE(cut->Size(), TCatalogue::FromQm(good)->Size()) << n;
    }
    // Without this, a reader that accepted every cut would pass, since the loop only bounds the
    // size of what was accepted.
    EXPECT_GT(refused, good.size() / 2);
    // A translation of an odd number of bytes is no UTF-16.
    const uint8_t odd[] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95, 0xCD, 0x21,
                           0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD, 0x69, 0,    0,    0,
                           9,    3,    0,    0,    0,    3,    0,    'A',  0,    1};
    EXPECT_EQ(TCatalogue::FromQm(odd), nullptr);
}

TEST(Tr, TheInstalledLanguageAnswersAndTheSourceTextStandsInForWhatItLacks) {
    // The installed language outlives a test, so the destructor puts "ja" back even when a check
    // or an exception leaves the test early.
    struct Restore {
        ~Restore() { InstallLanguage("ja", nullptr); }
    } restore;
    // Holds only while no earlier test of the same process leaves another language installed.
    EXPECT_EQ(InstalledLanguage(), "ja");
    EXPECT_EQ(Tr("ExifSummary", "メーカー"), u"メーカー");
    InstallLanguage("en", TCatalogue::FromQm(CatalogueBytesFor("en")));
    EXPECT_EQ(InstalledLanguage(), "en");
    EXPECT_EQ(Tr("ExifSummary", "メーカー"), u"Make");
    EXPECT_EQ(Tr("ExifSummary", "未知の文"), u"未知の文");
    // Going from "en" to no catalogue shows that the English answer "Make" is not kept from the
    // earlier lookup.
    InstallLanguage("C", nullptr);
    EXPECT_EQ(Tr("ExifSummary", "メーカー"), u"メーカー");
}

TEST(Tr, SubstituteReplacesEachPlaceholderOnce) {
    const struct {
        const char16_t* pattern;
        std::vector<String> arguments;
        const char16_t* text;
    } cases[] = {
        {u"%1 を %2 に代入できません", {u"A", u"B"}, u"A を B に代入できません"},
        {u"%2 before %1", {u"one", u"two"}, u"two before one"},
        {u"%1", {u"%2"}, u"%2"},  // an argument is not read again
        {u"100% and %3", {u"x"}, u"100% and %3"},
        {u"ends in %", {}, u"ends in %"},
    };
    for (const auto& c : cases) {
        String text;
        // The braced argument list needs its length at compile time, but each case holds a vector,
        // so every length has its own call. A case with three arguments would need a branch of its
        // own: the default passes just the first two.
        switch (c.arguments.size()) {
            case 0:
                text = Substitute(c.pattern, {});
                break;
            case 1:
                text = Substitute(c.pattern, {c.arguments[0]});
                break;
            default:
                text = Substitute(c.pattern, {c.arguments[0], c.arguments[1]});
        }
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
}  // namespace tarvelo
