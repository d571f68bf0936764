#include "viewer/picture/ExifPane.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvelo {

namespace {
constexpr int kHeadHeight = 58;
constexpr int kRowHeight = 18;
// What the value column first has: a camera's maker and model without eliding them.
constexpr int kFirstValueWidth = 155;
}  // namespace

TExifPane::TExifPane(QWidget* parent) : QWidget(parent) {
    setObjectName("ExifColumn");
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    ExifHeader = new QWidget(this);
    ExifHeader->setObjectName("ExifHeader");
    ExifHeader->setAutoFillBackground(true);
    ExifHeader->setFixedHeight(kHeadHeight);
    column->addWidget(ExifHeader);
    ExifTitle = new QLabel(tr("Exif情報"), ExifHeader);
    ExifTitle->setObjectName("ExifTitle");
    // Wide enough for its text in any language (a translation may be longer than the 60 pixels).
    ExifTitle->setGeometry(72, 6, std::max(60, ExifTitle->sizeHint().width()), 15);
    MapButton = new QPushButton(tr("(C)Google Mapで開く"), ExifHeader);
    MapButton->setObjectName("MapButton");
    MapButton->setGeometry(24, 25, 145, 25);
    MapButton->setEnabled(false);
    connect(MapButton, &QPushButton::clicked, this, &TExifPane::OpenMap);

    ExifTable = new QTableWidget(0, 2, this);
    ExifTable->setObjectName("ExifTable");
    ExifTable->setHorizontalHeaderLabels({tr("キー"), tr("値")});
    ExifTable->verticalHeader()->setVisible(false);
    ExifTable->setEditTriggers(QAbstractItemView::DoubleClicked);
    ExifTable->installEventFilter(this);
    connect(ExifTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (FFilling || item->column() != 1) return;
        const QString property = PropertyOf(item->row());
        if (!property.isEmpty()) emit EditAsked(property, item->text());
    });
    ExifTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The values take the width the pane has left (a full value shows as a tooltip); a row can be
    // selected and copied.
    ExifTable->horizontalHeader()->setStretchLastSection(true);
    ExifTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ExifTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ExifTable->setTextElideMode(Qt::ElideRight);
    ExifTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ExifTabs = new QTabBar(this);
    ExifTabs->setObjectName("ExifTabs");
    ExifTabs->addTab(tr("Exif"));
    ExifTabs->addTab(tr("すべてのタグ"));
    ExifTabs->setDrawBase(false);
    ExifTabs->setExpanding(false);
    column->addWidget(ExifTabs);
    auto* pages = new QStackedWidget(this);
    pages->addWidget(ExifTable);
    AllTags = new TAllTagsPanel(pages);
    pages->addWidget(AllTags);
    connect(ExifTabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    column->addWidget(pages, 1);
    FitLabelColumn();
}

void TExifPane::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another font (the program's look is applied after the window is made): the labels measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FitLabelColumn();
}

void TExifPane::FitLabelColumn() {
    // Every label the list can show, measured as the list draws a cell: the text and the item
    // view's margin on both sides, and the grid line.
    const QFontMetrics metrics(ExifTable->font());
    int widest = 0;
    for (const String& label : TExifSummary::Labels())
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdU16String(label)));
    const int margin = ExifTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ExifTable) + 1;
    ExifTable->setColumnWidth(0, widest + 2 * margin + 2);
}

int TExifPane::InitialWidth() const {
    const QMargins margins = layout()->contentsMargins();
    // The 29 rows are taller than the first window: the list's scroll bar stands beside them.
    return margins.left() + margins.right() + 2 * ExifTable->frameWidth() + ExifTable->columnWidth(0) +
           kFirstValueWidth + ExifTable->verticalScrollBar()->sizeHint().width();
}

void TExifPane::Reset() {
    FSummary.Reset();
    ShowRows();
    AllTags->SetPicture({});
}

void TExifPane::Show(const TExifSummary& summary, const QString& path) {
    FSummary = summary;
    if (!path.isEmpty()) AllTags->SetPicture(path);
    ShowRows();
    const TMapLink& link = FSummary.MapLink();
    MapButton->setEnabled(link.enabled);
    MapButton->setProperty("address", QString::fromStdU16String(link.address));
}

QString TExifPane::PropertyOf(int row) {
    return QString::fromLatin1(TExifSummary::EditableProperty(row));
}

bool TExifPane::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a row edits its value, where the row can be edited.
    if (watched == ExifTable && event->type() == QEvent::KeyPress) {  // an open editor has the keys itself
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = ExifTable->currentRow();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !PropertyOf(row).isEmpty() &&
            ExifTable->item(row, 1)) {
            ExifTable->editItem(ExifTable->item(row, 1));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TExifPane::ShowRows() {
    FFilling = true;
    const auto& rows = FSummary.Rows();
    ExifTable->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QString label = QString::fromStdU16String(rows[static_cast<size_t>(r)].label);
        const QString value = QString::fromStdU16String(rows[static_cast<size_t>(r)].value);
        auto* labelItem = new QTableWidgetItem(label);
        labelItem->setToolTip(label);
        auto* valueItem = new QTableWidgetItem(value);
        valueItem->setToolTip(value);
        labelItem->setFlags(labelItem->flags() & ~Qt::ItemIsEditable);
        if (PropertyOf(r).isEmpty()) valueItem->setFlags(valueItem->flags() & ~Qt::ItemIsEditable);
        ExifTable->setItem(r, 0, labelItem);
        ExifTable->setItem(r, 1, valueItem);
    }
    FFilling = false;
}

void TExifPane::CopyRows() {
    QStringList lines;
    for (int r = 0; r < ExifTable->rowCount(); ++r)
        if (ExifTable->selectionModel()->isRowSelected(r, QModelIndex()) && ExifTable->item(r, 0) &&
            ExifTable->item(r, 1))
            lines << ExifTable->item(r, 0)->text() + "\t" + ExifTable->item(r, 1)->text();
    if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join("\n"));
}

void TExifPane::OpenMap() {
    const QString address = MapButton->property("address").toString();
    if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
}

}  // namespace tarvelo
