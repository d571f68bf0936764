// What the window shows of a picture: the loader's picture in the pane and its rows beside it, read
// once; an animation plays.
#include <gtest/gtest.h>

#include <QStringList>
#include <mutex>
#include <set>

#include "exif/ExifInfo.h"
#include "loader/PictureLoader.h"
#include "support/AnimatedGif.h"
#include "viewer/WindowFixture.h"

namespace tarvelo {
namespace {

TEST_F(Window, AShownJpegHasItsExifBlockParsedOnceForThePaneTheRowsAndTheColours) {
    // No profile: the colour rule asks the EXIF block too.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        const QString path = desktop + "/" + name;
        SavePicture(path, 120, 80, "JPEG");
        TExifInfo info;
        info.Entrys().AddTag(0x010F).SetStringData(u"Nikon");
        ASSERT_TRUE(info.WriteExif(path.toStdString(), false));
    }
    Open();
    ASSERT_EQ(ThumbnailNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // The thumbnails are made; from here on every parse is the showing's.
    std::mutex mutex;
    QStringList parsed;
    SetExifParseHook([&](const QString& name) {
        std::lock_guard lock(mutex);
        parsed << name;
    });
    const QString shown = desktop + "/b.jpg";
    ShowAndWait(*form, shown);
    // The neighbours are prepared meanwhile: each of them once too.
    WaitFor([&] { return form->Picture().Preparer().Pending().isEmpty(); });
    SetExifParseHook({});
    ASSERT_EQ(form->Picture().Shown(), shown);
    EXPECT_EQ(parsed.count(shown), 1) << parsed.join(", ").toStdString();
    for (const QString& name : {desktop + "/a.jpg", desktop + "/c.jpg"}) EXPECT_LE(parsed.count(name), 1);
    // The rows come from that one parse.
    const auto found = form->ExifTable->findItems("Nikon", Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1);
}

TEST_F(Window, AnAnimatedGifPlaysInThePane) {
    test::WriteFile((desktop + "/anim.gif").toStdString(),
                    test::FromString(test::AnimatedGif(40, 20, {0, 1, 2}, 2)));
    Open();
    ShowAndWait(*form, desktop + "/anim.gif");
    ASSERT_EQ(form->Picture().Shown(), desktop + "/anim.gif");
    TDDImage* control = form->PictureControl;
    ASSERT_TRUE(control->Animated());
    // Its frames follow one another: red, green and blue.
    std::set<QRgb> seen;
    WaitFor([&] {
        const QImage frame = control->CurrentImage();
        if (!frame.isNull()) seen.insert(frame.pixel(frame.width() / 2, frame.height() / 2) & 0xFFFFFF);
        return seen.size() >= 3;
    });
    EXPECT_EQ(seen, (std::set<QRgb>{0xFF0000, 0x00FF00, 0x0000FF}));
}

}  // namespace
}  // namespace tarvelo
