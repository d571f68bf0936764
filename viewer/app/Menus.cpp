#include "viewer/app/Menus.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dragdrop/DragPanelImage.h"
#include "viewer/app/Settings.h"
#include "viewer/browse/FolderSession.h"
#include "viewer/picture/PicturePane.h"

namespace tarvelo {

namespace {

constexpr TMenu kMenus[] = {TMenu::File, TMenu::Edit, TMenu::View, TMenu::Go, TMenu::Marks, TMenu::Help};

// A zoom bar control's tooltip: what it does and the keys that do the same.
QString Tip(const TActionRow& row) {
    return QStringLiteral("%1 (%2)").arg(Label(row), KeysText(row));
}

const TActionRow& Row(TWindowAction action) {
    for (const TActionRow& row : ActionTable())
        if (row.action == action) return row;
    return ActionTable().front();
}

}  // namespace

QString TMenus::Title(TMenu menu) {
    switch (menu) {
        case TMenu::File:
            return tr("ファイル");
        case TMenu::Edit:
            return tr("編集");
        case TMenu::View:
            return tr("表示");
        case TMenu::Go:
            return tr("移動");
        case TMenu::Marks:
            return tr("評価とラベル");
        case TMenu::Help:
            return tr("ヘルプ");
    }
    return {};
}

QMenu* TMenus::MenuOf(TMenu menu, QWidget* parent) const {
    auto* out = new QMenu(Title(menu), parent);
    for (const TActionRow& row : ActionTable())
        if (row.menu == menu) out->addAction(FActions.Action(row.action));
    return out;
}

TMenus::TMenus(const TPlaces& places, TWindowActions& actions, TSettings& settings)
    : QObject(places.window),
      FActions(actions),
      FSettings(settings),
      FWindow(places.window),
      FBar(new QMenuBar(places.window)),
      FPictureMenu(new QMenu(places.window)),
      FExifMenu(new QMenu(places.window)) {
    // The menu bar: every row in its menu, its keys beside it (the actions carry them).
    FBar->setObjectName("MenuBar");
    for (const TMenu menu : kMenus) FBar->addMenu(MenuOf(menu, FBar));
    places.layout->setMenuBar(FBar);
    FBar->setVisible(settings.MenuBarShown());
    QAction* shown = actions.Action(TWindowAction::ShowMenuBar);
    shown->setCheckable(true);
    shown->setChecked(settings.MenuBarShown());

    // The picture's menu: the moves and the view, then acting on the picture, then the rest.
    FPictureMenu->setObjectName("PictureMenu");
    const auto add = [&](QMenu* to, std::initializer_list<TMenu> menus) {
        for (const TMenu menu : menus) {
            if (menu == TMenu::Marks) {
                to->addMenu(MenuOf(menu, to));
            } else {
                for (const TActionRow& row : ActionTable())
                    if (row.menu == menu && row.scope != TActionScope::ExifList)
                        to->addAction(actions.Action(row.action));
            }
            to->addSeparator();
        }
    };
    add(FPictureMenu, {TMenu::Go, TMenu::View, TMenu::Marks, TMenu::Edit, TMenu::File, TMenu::Help});
    QWidget* picture = places.pane.DropPanel;
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture, &QWidget::customContextMenuRequested, this,
            [this, picture](const QPoint& at) { FPictureMenu->popup(picture->mapToGlobal(at)); });

    // The EXIF list's: copying its rows, and what acts on the picture it describes.
    FExifMenu->setObjectName("ExifMenu");
    FExifMenu->addAction(actions.Action(TWindowAction::CopyRows));
    FExifMenu->addSeparator();
    FExifMenu->addAction(actions.Action(TWindowAction::Undo));
    FExifMenu->addMenu(MenuOf(TMenu::Marks, FExifMenu));
    places.exifList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(places.exifList, &QWidget::customContextMenuRequested, this,
            [this, list = places.exifList](const QPoint& at) { FExifMenu->popup(list->mapToGlobal(at)); });

    // The thumbnail list's: the marks and acting on the selection, above its orders and filters.
    auto* listMenu = new QMenu(places.window);
    add(listMenu, {TMenu::Marks, TMenu::Edit, TMenu::File});
    listMenu->removeAction(actions.Action(TWindowAction::Close));  // the window's, not the list's
    places.session.SetMenuActions(listMenu->actions());

    // The zoom bar: each control says what it does and its keys.
    places.pane.FitCheck->setToolTip(Tip(Row(TWindowAction::Fit)));
    places.pane.ActualSizeButton->setToolTip(Tip(Row(TWindowAction::ActualSize)));
    places.pane.ZoomSlider->setToolTip(
        QStringLiteral("%1 / %2").arg(Tip(Row(TWindowAction::ZoomIn)), Tip(Row(TWindowAction::ZoomOut))));
    places.pane.ZoomPercent->setToolTip(tr("表示の倍率（5 % から 800 %）"));
}

QWidget* TMenus::MenuBar() const {
    return FBar;
}

bool TMenus::Act(TWindowAction action) {
    if (action == TWindowAction::ShowMenuBar) {
        const bool on = !FBar->isVisible();
        FBar->setVisible(on);
        FActions.Action(TWindowAction::ShowMenuBar)->setChecked(on);
        FSettings.SetMenuBarShown(on);
        return true;
    }
    if (action == TWindowAction::Help) {
        ShowKeyTable();
        return true;
    }
    return false;
}

void TMenus::ShowKeyTable() {
    if (!FKeyTable) {
        // Made once from the table's rows; kept, and shown again.
        FKeyTable = new QDialog(FWindow);
        FKeyTable->setObjectName("KeyTable");
        FKeyTable->setWindowTitle(tr("キーの一覧"));
        auto* layout = new QVBoxLayout(FKeyTable);
        auto* table = new QTableWidget(static_cast<int>(ActionTable().size()), 3, FKeyTable);
        table->setObjectName("KeyTableRows");
        table->setHorizontalHeaderLabels({tr("キー"), tr("操作"), tr("メニュー")});
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        int r = 0;
        for (const TActionRow& row : ActionTable()) {
            table->setItem(r, 0, new QTableWidgetItem(KeysText(row)));
            table->setItem(r, 1, new QTableWidgetItem(Label(row)));
            table->setItem(r, 2, new QTableWidgetItem(Title(row.menu)));
            ++r;
        }
        table->resizeColumnsToContents();
        table->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(table);
        auto* close = new QPushButton(tr("閉じる"), FKeyTable);
        connect(close, &QPushButton::clicked, FKeyTable, &QDialog::hide);
        layout->addWidget(close, 0, Qt::AlignRight);
        FKeyTable->resize(680, 600);
    }
    FKeyTable->show();
    FKeyTable->raise();
    FKeyTable->activateWindow();
}

}  // namespace tarvelo
