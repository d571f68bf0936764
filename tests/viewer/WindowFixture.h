// The main window on the offscreen platform, for the window's tests: a temporary home with a
// desktop folder, its own config and cache folders, the toolkit's drag service, and helpers that
// make pictures and wait for the window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <functional>
#include <memory>

#include "ole/QtDragDropService.h"
#include "support/TestFiles.h"
#include "viewer/Unit1.h"

namespace tarvelo {

inline void SavePicture(const QString& path, int w, int h, const char* format = nullptr) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(path, format));
}

// Waits until the window's scan has ended.
inline void SettleScan(TForm1& form) {
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while ((form.Scan().Phase() != TScanPhase::Idle || form.ScanTimer->isActive()) && t.elapsed() < 10000);
    QApplication::processEvents();
}

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDragDropService(&service);
        home = QString::fromStdString(dir.Path());
        desktop = home + "/Desktop";
        QDir().mkpath(desktop + "/sub");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
        // Qt reads the config folder once a process: each test's own folder is given again.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + "/.config");
        // The window as a returning user has it: the desktop folder listed last, the window's
        // place kept (a first start opens the Pictures folder at two thirds of the screen).
        QSettings kept(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo");
        kept.setValue("browse/folder", desktop);
        kept.setValue("window/rect", QRect(0, 0, 984, 512));
        kept.sync();
    }
    void TearDown() override {
        form.reset();
        SetDragDropService(nullptr);
    }
    void Open() {
        form = std::make_unique<TForm1>();
        form->show();
        SettleScan(*form);
    }
    // The list's context menu, as a right click on the space below the thumbnails opens it (the
    // viewport hands the event to the scroll area); null when none opened.
    QMenu* OpenListMenu() const {
        const QPoint below(5, form->ThumbnailScroll->viewport()->height() - 5);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, below,
                                     form->ThumbnailScroll->viewport()->mapToGlobal(below));
        QApplication::sendEvent(form->ThumbnailScroll->viewport(), &rightClick);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The names of every listed picture, in list order.
    QStringList ThumbnailNames() const {
        QStringList names;
        const TThumbnailList& list = form->ThumbnailList();
        for (int i = 0; i < list.Count(); ++i) names << QFileInfo(list.Path(i)).fileName();
        return names;
    }
    QtDragDropService service;
    test::TempDir dir;
    QString home, desktop;
    std::unique_ptr<TForm1> form;
};

// Waits (up to five seconds) until `done` holds, letting the window run.
inline bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Waits until the picture last asked for (by a key, a click or a drop) is on show: one that was not
// prepared ahead is decoded on the worker first.
inline bool SettleShown(const TForm1& form) {
    return WaitFor([&] { return form.Awaited().isEmpty(); });
}

// A picture asked for, and waited for until it is on show (or could not be).
inline void ShowAndWait(TForm1& form, const QString& path) {
    form.MyShowPicture(path);
    SettleShown(form);
}

// A key pressed on `widget`, and the picture it moves to waited for.
inline void Press(const TForm1& form, QWidget* widget, Qt::Key key,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget, key, modifiers);
    SettleShown(form);
}

// A bitmap for scripted thumbnail makers.
inline TThumbnail Made(QColor colour) {
    TThumbnail t;
    t.image = QImage(100, 75, QImage::Format_RGB32);
    t.image.fill(colour);
    t.held = QSize(100, 75);
    t.source = TThumbnailSource::Decoded;
    return t;
}

}  // namespace tarvelo
