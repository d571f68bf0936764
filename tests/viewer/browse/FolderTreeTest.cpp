// The folder tree's model over a temporary home: the desktop root and its sub-folders, the home
// node, the virtual "コンピューター" node with the file-system root, and what is left out.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>

#include "support/TestFiles.h"
#include "viewer/browse/FolderTree.h"

namespace tarvelo {
namespace {

// Builds a folder tree model over a temporary home and checks which nodes it offers, in what order
// and with which paths. The fixture points the environment at that home before each test body
// runs. Each test then creates its folders first and constructs the model afterwards, so the model
// meets a finished disk layout. Rows are read through the ordinary Qt model interface, starting
// from the root index.
class FolderTree : public ::testing::Test {
  protected:
    void SetUp() override {
        home = QString::fromStdString(dir.Path());
        // Qt takes the home folder from HOME and looks for the user's desktop setting under
        // XDG_CONFIG_HOME, so both must point into the temporary folder or the real user's desktop
        // could leak into the results.
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    }
    // Reads only the rows present now and loads nothing, so a node not yet expanded yields its
    // placeholder.
    static QStringList Names(const QAbstractItemModel& model, const QModelIndex& parent) {
        QStringList names;
        for (int r = 0; r < model.rowCount(parent); ++r) names << model.index(r, 0, parent).data().toString();
        return names;
    }
    static QString PathOf(const QModelIndex& index) {
        return index.data(TFolderTreeModel::PathRole).toString();
    }
    test::TempDir dir;
    QString home;
};

TEST_F(FolderTree, TheDesktopIsTheRootWithItsFoldersThenHomeThenTheComputer) {
    const QString desktop = home + "/Desktop";
    // All five are real directories, "c.zip" too, so that one can only be left out by its name.
    for (const char* sub : {"b", "A", "c.zip", ".hidden", "Pictures"}) QDir().mkpath(desktop + "/" + sub);
    test::WriteFile((desktop + "/file.jpg").toStdString(), {0xFF, 0xD8});
    TFolderTreeModel model;
    const QModelIndex root = model.RootIndex();
    EXPECT_EQ(TFolderTreeModel::DesktopFolder(), desktop);
    EXPECT_EQ(PathOf(root), desktop);
    // Name order without regard to case; no hidden folder, no archive-named one, no file.
    EXPECT_EQ(Names(model, root),
              (QStringList{"A", "b", "Pictures", QFileInfo(home).fileName(), "コンピューター"}));
    // Row 3 follows the three folders that remain, A, b and Pictures; another visible folder above
    // would shift this row and the next.
    const QModelIndex homeNode = model.index(3, 0, root);
    EXPECT_EQ(PathOf(homeNode), home);
    const QModelIndex computer = model.index(4, 0, root);
    EXPECT_TRUE(PathOf(computer).isEmpty()) << "a virtual node has no folder";
    ASSERT_GE(model.rowCount(computer), 1);
    EXPECT_EQ(PathOf(model.index(0, 0, computer)), "/");
    // Rows after "/" depend on the machine running the test, so only forbidden paths are checked,
    // and there may be no such rows.
    for (int r = 1; r < model.rowCount(computer); ++r) {
        const QString path = PathOf(model.index(r, 0, computer));
        for (const char* pseudo : {"/proc", "/sys", "/dev", "/run"})
            EXPECT_FALSE(path.startsWith(pseudo)) << path.toStdString();
    }
}

TEST_F(FolderTree, WithoutADesktopFolderHomeIsTheRootAndNotRepeated) {
    QDir().mkpath(home + "/Documents");
    TFolderTreeModel model;
    const QModelIndex root = model.RootIndex();
    EXPECT_EQ(PathOf(root), home);
    EXPECT_EQ(Names(model, root), (QStringList{"Documents", "コンピューター"}));
}

TEST_F(FolderTree, ChildrenLoadWhenExpandedAndPathsAreFoundOnTheWayDown) {
    const QString deep = home + "/Desktop/a/b/c";
    QDir().mkpath(deep);
    TFolderTreeModel model;
    const QModelIndex a = model.index(0, 0, model.RootIndex());
    ASSERT_EQ(a.data().toString(), "a");
    EXPECT_FALSE(a.data(TFolderTreeModel::LoadedRole).toBool());
    // One is also the real number of children here, so the count alone proves nothing; the loaded
    // role and the names read after loading tell the two states apart.
    EXPECT_EQ(model.rowCount(a), 1) << "a placeholder, so that the node can be expanded";
    model.EnsureLoaded(a);
    EXPECT_EQ(Names(model, a), QStringList{"b"});
    // Only "a" has been loaded so far, so the search must load "b" itself; the trailing slash must
    // not prevent a match.
    const QModelIndex found = model.FindPath(deep + "/");
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(PathOf(found), deep);
    EXPECT_FALSE(model.FindPath(home + "/Desktop/missing").isValid());
}

TEST(FolderOrder, NaturalCaseInsensitiveAsFileManagersShowIt) {
    const QStringList shuffled = {"IMG_10.jpg", "img_2.jpg", "IMG_1.jpg", "テスト10.jpg", "テスト2.jpg",
                                  "b.png",      "A.png",     "a.png",     "IMG_002.jpg"};
    const QStringList ordered = InFileManagerOrder(shuffled);
    auto before = [&](const char* a, const char* b) {
        return ordered.indexOf(QString::fromUtf8(a)) < ordered.indexOf(QString::fromUtf8(b));
    };
    EXPECT_TRUE(before("IMG_1.jpg", "img_2.jpg")) << ordered.join(" ").toStdString();
    // Digits compare as numbers: character by character, "10" would come before "2".
    EXPECT_TRUE(before("img_2.jpg", "IMG_10.jpg")) << ordered.join(" ").toStdString();
    EXPECT_TRUE(before("テスト2.jpg", "テスト10.jpg")) << ordered.join(" ").toStdString();
    EXPECT_TRUE(before("A.png", "b.png") && before("a.png", "b.png")) << ordered.join(" ").toStdString();
    EXPECT_EQ(InFileManagerOrder(ordered), ordered) << "a stable order";
    // Names such as "img_2.jpg" and "IMG_002.jpg" differ only in case and leading zeros, so such
    // ties must be settled by the names, not by input order.
    QStringList reversed = shuffled;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(InFileManagerOrder(reversed), ordered) << "whatever order the folder gave";
}

}  // namespace
}  // namespace tarvelo
