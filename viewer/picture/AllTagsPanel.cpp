#include "viewer/picture/AllTagsPanel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "codec/FileNames.h"
#include "summary/TagListing.h"

namespace tarvelo {

namespace {

// The heading a group is listed under.
QString KindOf(const std::string& group) {
    static const char* const kExif[] = {"IFD0", "ExifIFD", "GPS", "InteropIFD", "IFD1", "SubIFD"};
    for (const char* g : kExif)
        if (group == g) return QStringLiteral("EXIF");
    if (group.rfind("XMP", 0) == 0) return QStringLiteral("XMP");
    return QCoreApplication::translate("tarvelo::TAllTagsPanel", "メーカーノート");
}

}  // namespace

TAllTagsPanel::TAllTagsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("AllTagsPanel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(2);
    TagSearch = new QLineEdit(this);
    TagSearch->setObjectName("TagSearch");
    TagSearch->setPlaceholderText(tr("タグを検索"));
    TagSearch->setClearButtonEnabled(true);
    column->addWidget(TagSearch);
    TagTree = new QTreeWidget(this);
    TagTree->setObjectName("TagTree");
    TagTree->setColumnCount(2);
    TagTree->setHeaderLabels({tr("タグ"), tr("値")});
    TagTree->setUniformRowHeights(true);
    TagTree->setTextElideMode(Qt::ElideRight);
    TagTree->header()->setStretchLastSection(true);
    column->addWidget(TagTree, 1);
    connect(TagSearch, &QLineEdit::textChanged, this, &TAllTagsPanel::Filter);
}

void TAllTagsPanel::SetPicture(const QString& path) {
    if (path == FPath) return;
    FPath = path;
    if (isVisible()) Read();
}

void TAllTagsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FListed != FPath) Read();
}

void TAllTagsPanel::Read() {
    const quint64 asked = ++FAsks;
    if (FPath.isEmpty()) {
        TagTree->clear();
        FListed.clear();
        emit Listed();
        return;
    }
    const QString path = FPath;
    QThreadPool::globalInstance()->start([this, alive = FAlive, path, asked] {
        TTagRecord record;
        try {
            record = ReadFileTags(NativeFileName(path));
        } catch (const std::exception&) {
            // A file that cannot be read lists nothing.
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, path, asked, record = std::move(record)] {
                if (!*alive || asked != FAsks) return;  // another picture asked for since
                TagTree->clear();
                std::map<QString, QTreeWidgetItem*> kinds, groups;
                for (const TTagValue& t : record.tags) {
                    const QString kind = KindOf(t.group);
                    QTreeWidgetItem*& top = kinds[kind];
                    if (!top) {
                        top = new QTreeWidgetItem(TagTree, {kind});
                        top->setFirstColumnSpanned(true);
                    }
                    const QString group = QString::fromStdString(t.group);
                    QTreeWidgetItem*& under = groups[group];
                    if (!under) {
                        under = new QTreeWidgetItem(top, {group});
                        under->setFirstColumnSpanned(true);
                    }
                    const QString name = QString::fromStdString(t.name);
                    const QString value = QString::fromUtf8(t.value);
                    auto* row = new QTreeWidgetItem(under, {name, value});
                    row->setToolTip(0, group + ":" + name);
                    row->setToolTip(1, value);
                }
                // In the listing's order: EXIF, the maker's note (listed after the Exif
                // directory), XMP.
                TagTree->expandAll();
                // The names whole where the pane has room, the values the rest.
                TagTree->resizeColumnToContents(0);
                TagTree->setColumnWidth(
                    0, std::min(TagTree->columnWidth(0), TagTree->viewport()->width() * 3 / 5));
                FListed = path;
                Filter();
                emit Listed();
            },
            Qt::QueuedConnection);
    });
}

void TAllTagsPanel::Filter() {
    const QString text = TagSearch->text().trimmed();
    for (int k = 0; k < TagTree->topLevelItemCount(); ++k) {
        QTreeWidgetItem* top = TagTree->topLevelItem(k);
        int keptInKind = 0;
        for (int g = 0; g < top->childCount(); ++g) {
            QTreeWidgetItem* group = top->child(g);
            int kept = 0;
            for (int r = 0; r < group->childCount(); ++r) {
                QTreeWidgetItem* row = group->child(r);
                const bool keep = text.isEmpty() || row->text(0).contains(text, Qt::CaseInsensitive) ||
                                  row->text(1).contains(text, Qt::CaseInsensitive) ||
                                  group->text(0).contains(text, Qt::CaseInsensitive);
                row->setHidden(!keep);
                kept += keep;
            }
            group->setHidden(kept == 0);
            keptInKind += kept;
        }
        top->setHidden(keptInKind == 0);
    }
}

QStringList TAllTagsPanel::ShownTags() const {
    QStringList out;
    for (int k = 0; k < TagTree->topLevelItemCount(); ++k) {
        const QTreeWidgetItem* top = TagTree->topLevelItem(k);
        for (int g = 0; g < top->childCount(); ++g) {
            const QTreeWidgetItem* group = top->child(g);
            for (int r = 0; r < group->childCount(); ++r)
                if (!group->child(r)->isHidden()) out << group->text(0) + ":" + group->child(r)->text(0);
        }
    }
    return out;
}

}  // namespace tarvelo
