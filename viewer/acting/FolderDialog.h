// The question of a copy or a move: to which folder. It names the action and the file in its
// title, offers the folders used last, and holds the folder in a field that starts at the last
// folder used (else the picture's own), with completion and a button that opens the folder
// chooser. Only the action's button ("コピー", "移動") acts: Enter in the field completes the
// folder typed and does nothing more, so that a half-typed path is never taken.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvelo {

class TFolderDialog : public QDialog {
    Q_OBJECT

  public:
    // `title` names the action and the file; `action` is the button's text; `recent` the folders
    // used last (most recent first); `start` what the field holds at first.
    TFolderDialog(QWidget* parent, const QString& title, const QString& action, const QStringList& recent,
                  const QString& start);

    // The folder in the field, as an absolute path ("~" taken for the home folder).
    QString Folder() const;
    QLineEdit* Field() const { return FField; }
    QPushButton* ActButton() const { return FAct; }
    QListWidget* Recent() const { return FRecent; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Check();
    void Browse();

    QLineEdit* FField;
    QListWidget* FRecent = nullptr;
    QPushButton* FAct;
};

}  // namespace tarvelo
