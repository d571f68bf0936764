// The caption panel (Ctrl+K) on a selection: the fields say where the pictures differ and are
// left alone unless typed in, a keyword typed is added to every picture and touches no other, one
// Ctrl+Z takes the whole step back, a template's variables are filled from each picture; and the
// list filtered by a keyword and searched by a caption's word.
#include <QSignalSpy>
#include <QTest>

#include "summary/CaptionTemplates.h"
#include "summary/Marks.h"
#include "viewer/WindowFixture.h"
#include "viewer/acting/CaptionPanel.h"
#include "viewer/browse/FolderColumn.h"

namespace tarvelo {
namespace {

class CaptionPanel : public Window {
  protected:
    void SetUp() override {
        Window::SetUp();
        for (int i = 0; i < 6; ++i) SavePicture(Path(i), 64, 48, "JPEG");
        // Two pictures with captions of their own.
        Write(0, {{"Title", "Harbour"}, {"Keywords", "old, sea"}});
        Write(1, {{"Title", "Boats"}, {"Keywords", "sea"}, {"Caption", "夜の京都タワー"}});
        Open();
    }
    QString Path(int i) const { return desktop + QString("/p%1.jpg").arg(i); }
    void Write(int i, const std::vector<std::pair<std::string, std::string>>& fields) {
        TMarksEdit edit;
        for (const auto& [name, value] : fields) TakeCaptionAssignment(name, value, edit.captions);
        WriteMarks(Path(i).toStdString(), edit);
    }
    TCaptions Read(int i) const { return ReadCaptions(Path(i).toStdString()); }
    // The first `count` pictures selected, the first one shown; the panel opened and read.
    TCaptionPanel& OpenOn(int count) {
        ShowAndWait(*form, Path(0));
        TThumbnailList& list = form->ThumbnailList();
        list.Pick(Path(0), TThumbnailList::TPick::Alone);
        if (count > 1) list.Pick(Path(count - 1), TThumbnailList::TPick::Range);
        TCaptionPanel& panel = *form->Acting().CaptionPanel();
        QSignalSpy read(&panel, &TCaptionPanel::Read);
        form->Actions().Action(TWindowAction::EditCaptions)->trigger();
        EXPECT_TRUE(WaitFor([&] { return !read.isEmpty() && panel.PicturesRead() == count; }));
        return panel;
    }
    // Typed as the keyboard types it, any text (keyClicks takes Latin-1 alone).
    static void Type(QWidget* field, const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void WaitWritten() {
        WaitFor([&] { return !form->Acting().MarksPending(); });
        QTest::qWait(50);
        WaitFor([&] { return !form->Acting().MarksPending(); });
    }
};

TEST_F(CaptionPanel, AKeywordTypedGoesToEveryPictureChosenAndOneUndoTakesItBack) {
    TCaptionPanel& panel = OpenOn(5);
    EXPECT_TRUE(panel.isVisible());
    // The titles differ: said, and left alone; the keyword "sea" only some have is named apart.
    EXPECT_EQ(panel.TitleField->text(), "");
    EXPECT_EQ(panel.TitleField->placeholderText(), QString::fromUtf8("（複数の値）"));
    EXPECT_EQ(panel.KeywordsField->text(), "");
    EXPECT_TRUE(panel.SomeKeywords->text().contains("sea")) << panel.SomeKeywords->text().toStdString();
    const std::vector<TCaptions> before = {Read(0), Read(1), Read(2), Read(3), Read(4), Read(5)};

    QTest::keyClicks(panel.KeywordsField, "Kyoto");
    Type(panel.CityField, QString::fromUtf8("京都"));
    const TCaptionsEdit edit = panel.EditOfFields();
    EXPECT_EQ(edit.add, (std::vector<std::string>{"Kyoto"}));
    EXPECT_TRUE(edit.remove.empty());
    EXPECT_EQ(edit.set.size(), 1u) << "only the city was typed in";
    QTest::keyClick(panel.CityField, Qt::Key_Return, Qt::ControlModifier);
    WaitWritten();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TCaptions now = Read(i);
        std::vector<std::string> keywords = before[static_cast<size_t>(i)].keywords;
        keywords.push_back("Kyoto");
        EXPECT_EQ(now.keywords, keywords);
        EXPECT_EQ(now.title, before[static_cast<size_t>(i)].title);
        EXPECT_EQ(now.city, "京都");
    }
    EXPECT_TRUE(Read(5).keywords.empty()) << "a picture outside the selection is left alone";
    EXPECT_TRUE(form->Acting().StatusText().contains(QString::fromUtf8("5 枚: キャプションを書き込みました")))
        << form->Acting().StatusText().toStdString();
    // The panel shows what the files hold now: every one has Kyoto.
    WaitFor([&] { return panel.KeywordsField->text() == "Kyoto"; });
    EXPECT_EQ(panel.KeywordsField->text(), "Kyoto");

    // Removed from the field: taken from each, "sea" and "old" stay.
    panel.KeywordsField->selectAll();
    QTest::keyClick(panel.KeywordsField, Qt::Key_Delete);
    EXPECT_EQ(panel.KeywordsField->text(), "");
    EXPECT_EQ(panel.EditOfFields().remove, (std::vector<std::string>{"Kyoto"}));

    // One undo in the window puts every picture back.
    form->activateWindow();
    form->Actions().Action(TWindowAction::Undo)->trigger();
    WaitWritten();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Read(i).keywords, before[static_cast<size_t>(i)].keywords);
        EXPECT_EQ(Read(i).city, "");
    }
}

// What is written shows at once: the title on the picture's line, the keyword in the picture's
// tooltip and among the list's keywords (completion, the filter's menu); and so does the undo.
TEST_F(CaptionPanel, WhatIsWrittenShowsAtOnceUnderThePictureAndInTheList) {
    TCaptionPanel& panel = OpenOn(1);
    form->Actions().Action(TWindowAction::ShowFacts)->trigger();
    auto* line = form->findChild<QLabel*>("ShootingFacts");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(WaitFor([&] { return line->text().contains("Harbour"); })) << line->text().toStdString();
    panel.TitleField->selectAll();
    QTest::keyClicks(panel.TitleField, "Harbour at dusk");
    QTest::keyClicks(panel.KeywordsField, ", gulls");
    ASSERT_TRUE(panel.WriteFields());
    WaitWritten();
    EXPECT_TRUE(WaitFor([&] { return line->text().contains("Harbour at dusk"); }))
        << line->text().toStdString();
    EXPECT_TRUE(form->PictureControl->toolTip().contains("gulls"))
        << form->PictureControl->toolTip().toStdString();
    EXPECT_TRUE(form->ThumbnailList().KnownKeywords().contains("gulls"));
    form->Actions().Action(TWindowAction::Undo)->trigger();
    WaitWritten();
    EXPECT_TRUE(WaitFor([&] { return !line->text().contains("at dusk"); })) << line->text().toStdString();
    EXPECT_FALSE(form->PictureControl->toolTip().contains("gulls"));
    EXPECT_FALSE(form->ThumbnailList().KnownKeywords().contains("gulls"));
}

// A picture whose Photoshop block is cut short cannot take the IIM: it is left as it was and the
// status line says so, by name; the others are written, and one undo takes them back.
TEST_F(CaptionPanel, APictureThatCannotBeWrittenIsLeftAloneAndSaysSo) {
    const std::string damaged = Path(2).toStdString();
    test::Bytes jpeg = test::ReadFile(damaged);
    const test::Bytes segment = test::FromString(std::string("Photoshop 3.0\0", 14)) +
                                test::FromString("8BIM") + test::Bytes{0x04, 0x04, 0, 0, 0, 0, 0x40, 0};
    const test::Bytes app13 = test::Bytes{0xFF, 0xED, 0, uint8_t(segment.size() + 2)} + segment;
    jpeg.insert(jpeg.begin() + 2, app13.begin(), app13.end());
    test::WriteFile(damaged, jpeg);
    TCaptionPanel& panel = OpenOn(3);
    const std::vector<TCaptions> before = {Read(0), Read(1)};
    QTest::keyClicks(panel.KeywordsField, "harbour");
    panel.WriteFields();
    WaitWritten();
    EXPECT_EQ(test::ReadFile(damaged), jpeg) << "left byte for byte";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Read(i).keywords.back(), "harbour");
    }
    const QString said = form->Acting().StatusText();
    EXPECT_TRUE(said.contains(QString::fromUtf8("1 枚は変えられませんでした")) && said.contains("p2.jpg"))
        << said.toStdString();
    form->Actions().Action(TWindowAction::Undo)->trigger();
    WaitWritten();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Read(i).keywords, before[static_cast<size_t>(i)].keywords);
    EXPECT_EQ(test::ReadFile(damaged), jpeg);
}

TEST_F(CaptionPanel, ATemplateFillsEachPicturesFieldsFromItsOwnMetadataAndCodesAreReplacedAsTyped) {
    // A code file: "#kt" and a character after it become the text.
    QDir().mkpath(home + "/.config/tarvelo");
    test::WriteFile((home + "/.config/tarvelo/codes.txt").toStdString(),
                    test::FromString("kt\tKyoto Tower\n"));
    TCaptionPanel& panel = OpenOn(3);
    QTest::keyClicks(panel.TitleField, "{FileStem} at #kt ");
    EXPECT_EQ(panel.TitleField->text(), "{FileStem} at Kyoto Tower ");
    QTest::keyClicks(panel.KeywordsField, "night");
    panel.SaveTemplate("Evening");
    const std::vector<TCaptionTemplate> saved = ReadCaptionTemplates(CaptionTemplatesFile());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Evening");
    EXPECT_EQ(saved[0].edit.set.at(TCaptionField::Title), "{FileStem} at Kyoto Tower");
    EXPECT_EQ(saved[0].edit.add, (std::vector<std::string>{"night"}));

    // Applied to another selection in one step: each picture's own name.
    ShowAndWait(*form, Path(3));
    TThumbnailList& list = form->ThumbnailList();
    list.Pick(Path(3), TThumbnailList::TPick::Alone);
    list.Pick(Path(4), TThumbnailList::TPick::Toggle);
    ASSERT_TRUE(panel.ApplyTemplate("Evening"));
    WaitWritten();
    EXPECT_EQ(Read(3).title, "p3 at Kyoto Tower");
    EXPECT_EQ(Read(4).title, "p4 at Kyoto Tower");
    EXPECT_EQ(Read(4).keywords, (std::vector<std::string>{"night"}));
    EXPECT_EQ(Read(2).title, "");
    EXPECT_FALSE(panel.ApplyTemplate("None such"));
}

TEST_F(CaptionPanel, TheListIsFilteredByAKeywordAndSearchedByACaptionsWord) {
    QMenu* menu = OpenListMenu();
    ASSERT_NE(menu, nullptr);
    QMenu* keywords = menu->findChild<QMenu*>("KeywordFilter");
    ASSERT_NE(keywords, nullptr);
    QStringList entries;
    for (QAction* a : keywords->actions()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{QString::fromUtf8("すべて"), "old", "sea"}));
    keywords->actions()[2]->trigger();  // "sea"
    menu->close();
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames(), (QStringList{"p0.jpg", "p1.jpg"}));
    EXPECT_TRUE(form->ProbedListLine().contains(QString::fromUtf8("キーワード「sea」")))
        << form->ProbedListLine().toStdString();

    // The search field, asked for by its key, finds a word of a caption.
    keywords = OpenListMenu()->findChild<QMenu*>("KeywordFilter");
    keywords->actions()[0]->trigger();  // all again
    SettleScan(*form);
    form->Actions().Action(TWindowAction::SearchList)->trigger();
    QLineEdit* search = form->findChild<QLineEdit*>("ListSearch");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    Type(search, QString::fromUtf8("京都タワー"));
    QTest::qWait(TFolderColumn::kSearchDelayMs + 100);
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames(), (QStringList{"p1.jpg"}));
    // Esc ends it: the whole folder again, the field put away.
    QTest::keyClick(search, Qt::Key_Escape);
    QTest::qWait(TFolderColumn::kSearchDelayMs + 100);
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames().size(), 6);
    EXPECT_FALSE(search->isVisible());
}

}  // namespace
}  // namespace tarvelo
