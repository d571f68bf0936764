#include "viewer/acting/FolderDialog.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvelo {

TFolderDialog::TFolderDialog(QWidget* parent, const QString& title, const QString& action,
                             const QStringList& recent, const QString& start)
    : QDialog(parent), FField(new QLineEdit(this)), FAct(new QPushButton(action, this)) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    if (!recent.isEmpty()) {
        layout->addWidget(new QLabel(tr("最近使ったフォルダ:"), this));
        FRecent = new QListWidget(this);
        FRecent->setObjectName("RecentFolders");
        FRecent->addItems(recent);
        FRecent->setMaximumHeight(FRecent->sizeHintForRow(0) * (static_cast<int>(recent.size()) + 1) + 6);
        // A click puts the folder in the field; a double click is the action's button.
        connect(FRecent, &QListWidget::currentTextChanged, FField, &QLineEdit::setText);
        connect(FRecent, &QListWidget::itemActivated, this, [this] {
            if (FAct->isEnabled()) accept();
        });
        layout->addWidget(FRecent);
    }
    layout->addWidget(new QLabel(tr("フォルダ:"), this));
    auto* row = new QHBoxLayout;
    FField->setObjectName("FolderField");
    FField->setText(QDir::toNativeSeparators(start));
    FField->setMinimumWidth(FField->fontMetrics().averageCharWidth() * 50);
    auto* folders = new QFileSystemModel(this);
    folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders->setRootPath(QString());
    auto* completer = new QCompleter(folders, this);
    FField->setCompleter(completer);
    FField->installEventFilter(this);
    row->addWidget(FField);
    auto* browse = new QPushButton(tr("参照…"), this);
    browse->setObjectName("FolderBrowse");
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    FAct->setObjectName("FolderAct");
    buttons->addButton(FAct, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // No button is the dialog's default: Enter presses none of them.
    for (QAbstractButton* button : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    browse->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &TFolderDialog::Browse);
    connect(FField, &QLineEdit::textChanged, this, &TFolderDialog::Check);
    Check();
    FField->setFocus();
    FField->selectAll();
}

QString TFolderDialog::Folder() const {
    QString text = FField->text().trimmed();
    if (text == "~" || text.startsWith("~/")) text = QDir::homePath() + text.mid(1);
    return text.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(text).absoluteFilePath());
}

void TFolderDialog::Check() {
    // The action waits for a folder that is there.
    const QString folder = Folder();
    FAct->setEnabled(!folder.isEmpty() && QFileInfo(folder).isDir());
}

void TFolderDialog::Browse() {
    const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), Folder());
    if (!chosen.isEmpty()) FField->setText(QDir::toNativeSeparators(chosen));
}

bool TFolderDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The completion's popup takes its own Enter before this; here the folder typed is
            // only written out whole, and the dialog stays.
            if (const QString folder = Folder(); !folder.isEmpty() && QFileInfo(folder).isDir())
                FField->setText(QDir::toNativeSeparators(folder));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarvelo
