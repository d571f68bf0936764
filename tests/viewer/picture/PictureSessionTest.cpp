// The picture session without a window: where each verb goes in the list, what it has prepared
// around the picture on show, and that every picture comes from a worker, the latest asked for
// winning, while the thread that asks never waits (a scripted decoder that holds a picture back
// until the test lets it go).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <mutex>

#include "support/TestFiles.h"
#include "viewer/picture/PictureSession.h"

namespace tarvelo {
namespace {

bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Pictures p0.png ... p(n-1).png in a folder, listed in that order.
class Listed : public TListedPictures {
  public:
    explicit Listed(int count) {
        for (int i = 0; i < count; ++i) {
            FPaths << QString("%1/p%2.png").arg(QString::fromStdString(FDir.Path())).arg(i);
            QImage(4, 4, QImage::Format_RGB32).save(FPaths.back());
        }
    }
    int Count() const override { return static_cast<int>(FPaths.size()); }
    QString Path(int i) const override { return FPaths[i]; }
    int IndexOf(const QString& path) const override { return static_cast<int>(FPaths.indexOf(path)); }
    QString Name(const QString& path) const {
        return path.isEmpty() ? QString() : QFileInfo(path).baseName();
    }

  private:
    test::TempDir FDir;
    QStringList FPaths;
};

// A decoder that notes what it decodes and holds back the pictures named in `held` until they are
// let go of.
struct ScriptedDecoder {
    std::mutex mutex;
    QStringList begun, decoded;
    QSet<QString> held;
    std::atomic<bool> release{false};

    TPicturePreparer::TDecoder Decoder() {
        return [this](const QString& path, QSize, const TColourDescription&) {
            const QString name = QFileInfo(path).baseName();
            bool wait = false;
            {
                std::lock_guard lock(mutex);
                begun << name;
                wait = held.contains(name);
            }
            while (wait && !release.load()) QThread::msleep(2);
            std::lock_guard lock(mutex);
            decoded << name;
            TDecodedPicture picture;
            picture.image = QImage(8, 8, QImage::Format_RGB32);
            return picture;
        };
    }
    bool Begun(const QString& name) {
        std::lock_guard lock(mutex);
        return begun.contains(name);
    }
    int Decoded(const QString& name) {
        std::lock_guard lock(mutex);
        return static_cast<int>(decoded.count(name));
    }
};

class Session : public ::testing::Test {
  protected:
    void SetUp() override {
        session.SetList(&list);
        session.SetFitBox([] { return QSize(400, 300); });
        session.Preparer().SetDecoder(decoder.Decoder());
        QObject::connect(&session, &TPictureSession::PictureShown,
                         [this](const QString& path, const TPreparedPicture&) { shown << list.Name(path); });
    }
    void TearDown() override {
        // The preparer's workers end before the decoder they use.
        decoder.release.store(true);
        session.SetList(nullptr);
    }
    bool Settle() {
        return WaitUntil(
            [&] { return session.Awaited().isEmpty() && session.Preparer().Pending().isEmpty(); });
    }
    QString Shown() const { return list.Name(session.Shown()); }
    // What is prepared around the picture on show, by name, in the order asked.
    QStringList Prepared() const {
        QStringList names;
        for (const QString& p : session.Preparer().Held()) names << list.Name(p);
        return names;
    }

    Listed list{5};
    ScriptedDecoder decoder;
    TPictureSession session;
    QStringList shown;  // every picture put on show, in order
};

TEST_F(Session, EachVerbGoesToItsPlaceInTheListAndPreparesAroundIt) {
    struct Step {
        const char* what;
        QString shown;
        int direction;
        QStringList prepared;  // two ahead in the direction of travel, then one behind
    };
    const std::vector<std::pair<std::function<void()>, Step>> steps = {
        {[&] { session.Step(1); }, {"from nothing: the first", "p0", 1, {"p1", "p2"}}},
        {[&] { session.Step(1); }, {"next", "p1", 1, {"p2", "p3", "p0"}}},
        {[&] { session.Step(-1); }, {"previous", "p0", -1, {"p1"}}},
        {[&] { session.Step(-1); }, {"before the first: stays", "p0", -1, {"p1"}}},
        {[&] { session.ShowEnd(true); }, {"last", "p4", -1, {"p3", "p2"}}},
        {[&] { session.Step(3); }, {"past the last: stays, nothing asked again", "p4", 1, {"p3", "p2"}}},
        {[&] { session.StepLooping(); }, {"the slideshow after the last: the first", "p0", 1, {"p1", "p2"}}},
        {[&] { session.StepLooping(); }, {"the slideshow's next", "p1", 1, {"p2", "p3", "p0"}}},
        {[&] { session.Step(2); }, {"two on", "p3", 1, {"p4", "p2"}}},
        {[&] { session.ShowEnd(false); }, {"first", "p0", 1, {"p1", "p2"}}},
    };
    for (const auto& [verb, want] : steps) {
        SCOPED_TRACE(want.what);
        verb();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Shown(), want.shown);
        EXPECT_EQ(session.Direction(), want.direction);
        EXPECT_EQ(Prepared(), want.prepared);
    }
}

TEST_F(Session, WhatShowsWhenThePictureLeavesTheList) {
    const std::pair<int, QString> cases[] = {{0, "p1"}, {2, "p3"}, {4, "p3"}, {-1, ""}};
    for (const auto& [at, neighbour] : cases) {
        SCOPED_TRACE(at);
        EXPECT_EQ(list.Name(session.Neighbour(at < 0 ? "/elsewhere/x.png" : list.Path(at))), neighbour);
    }
    Listed alone(1);
    session.SetList(&alone);
    EXPECT_EQ(session.Neighbour(alone.Path(0)), "") << "the only picture: nothing";
    session.SetList(&list);
    // Nothing instead: nothing is on show.
    session.Show(list.Path(2));
    ASSERT_TRUE(Settle());
    bool nothing = false;
    QObject::connect(&session, &TPictureSession::NothingShown, [&] { nothing = true; });
    session.ShowInstead(QString());
    EXPECT_TRUE(nothing);
    EXPECT_EQ(session.Shown(), "");
    EXPECT_TRUE(session.Preparer().Held().isEmpty());
}

TEST_F(Session, ASlowDecodeNeverHoldsTheAskingThreadAndTheLatestAskedIsShown) {
    // The neighbours p1 and p2 are decoded slowly: p1 is being decoded when it is asked for.
    decoder.held = {"p1", "p2"};
    session.Show(list.Path(0));
    ASSERT_TRUE(WaitUntil([&] { return Shown() == "p0" && decoder.Begun("p1"); }));
    session.Step(1);
    EXPECT_EQ(Shown(), "p0") << "p1 is not ready: the picture on show stays";
    EXPECT_EQ(list.Name(session.Awaited()), "p1");
    // The thread that asked goes on at once: its events run while the worker is still busy.
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    ASSERT_TRUE(WaitUntil([&] { return answered; }));
    EXPECT_EQ(decoder.Decoded("p1"), 0) << "still being decoded";
    // Another step meanwhile: the latest asked for is the one that shows.
    session.Step(1);
    EXPECT_EQ(list.Name(session.Awaited()), "p2");
    decoder.release.store(true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(), "p2");
    EXPECT_EQ(shown, (QStringList{"p0", "p2"})) << "p1 ended after it was passed: never shown";
    EXPECT_EQ(decoder.Decoded("p1"), 1) << "the picture being decoded when asked for is not begun again";
    EXPECT_EQ(decoder.Decoded("p2"), 1);
}

TEST_F(Session, APictureThatCannotBeReadOrIsOnShowChangesNothing) {
    session.Show(list.Path(1));
    ASSERT_TRUE(Settle());
    int settled = 0;
    QObject::connect(&session, &TPictureSession::Settled, [&] { ++settled; });
    // On show and unchanged; not a picture's name; not there.
    for (const QString& path : {list.Path(1), list.Path(1) + ".txt", list.Path(1) + "-gone.png"}) {
        session.Show(path);
        EXPECT_EQ(session.Awaited(), "");
    }
    EXPECT_EQ(settled, 3);
    // One the decoder cannot read and the list does not hold (a file dropped from elsewhere):
    // asked for, then nothing changes.
    session.Preparer().SetDecoder(
        [](const QString&, QSize, const TColourDescription&) { return TDecodedPicture(); });
    const QString outside = QFileInfo(list.Path(0)).absolutePath() + "/outside.png";
    QImage(4, 4, QImage::Format_RGB32).save(outside);
    session.Show(outside);
    EXPECT_EQ(session.Awaited(), outside);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(), "p1");
    EXPECT_EQ(shown, QStringList{"p1"});
    // A listed one is shown empty (the list marks it), so that moving on from it goes on from
    // there, with what could be read of it; asked again, it is not decoded again.
    QStringList nullShown;
    const auto connection = QObject::connect(&session, &TPictureSession::PictureShown,
                                             [&](const QString& path, const TPreparedPicture& prepared) {
                                                 if (prepared.picture.IsNull()) nullShown << list.Name(path);
                                             });
    session.Show(list.Path(4));
    EXPECT_EQ(list.Name(session.Awaited()), "p4");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(), "p4");
    EXPECT_EQ(nullShown, QStringList{"p4"});
    session.Step(-1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(), "p3") << "the move goes on from the one that could not be read";
    QObject::disconnect(connection);
    // Shown again though on show (written since, or another display): decoded anew.
    session.Preparer().SetDecoder(decoder.Decoder());
    shown.clear();
    session.ShowAgain(list.Path(1));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shown, QStringList{"p1"});
    EXPECT_EQ(Shown(), "p1");
}

}  // namespace
}  // namespace tarvelo
