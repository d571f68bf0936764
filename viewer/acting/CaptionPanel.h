// The caption panel (Ctrl+K): the title, caption, keywords, creator, copyright, city and country of
// the pictures chosen (the selection), read on a worker as it changes, written to them in one step
// that one Ctrl+Z undoes. Where the pictures differ a field says so and is left alone unless
// typed in; a keyword added or removed touches no other. Keywords are completed from the listed
// pictures' and the ones the person keeps; short codes ("#kt") are replaced as they are typed;
// named templates of fields (with variables filled from each picture) are applied in one step
// and kept in the file the tool reads too. A tool window beside the main one: the window goes on
// taking its keys.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

#include "summary/Captions.h"
#include "viewer/app/Settings.h"

class QCompleter;
class QStringListModel;

namespace tarvelo {

class TCaptionPanel : public QDialog {
    Q_OBJECT

  public:
    TCaptionPanel(QWidget* window, TSettings& settings);
    ~TCaptionPanel() override;

    // What it asks of the window: the pictures an edit goes to, the listed pictures' keywords,
    // and writing an edit to the pictures (said on the status line, one undo).
    void SetChosen(std::function<QStringList()> chosen) { FChosen = std::move(chosen); }
    void SetKnownKeywords(std::function<QStringList()> known) { FKnown = std::move(known); }
    void SetWrite(std::function<void(const QStringList&, const TCaptionsEdit&)> write) {
        FWrite = std::move(write);
    }

    // Shown and read for the chosen pictures; the fields' first one focused.
    void Open();
    // The edit the fields make now: the fields typed in, the keywords added and removed.
    TCaptionsEdit EditOfFields() const;
    // Writes it to the chosen pictures (Ctrl+Return); false when there is nothing to write.
    bool WriteFields();
    // Applies the template of that name to the chosen pictures in one step; false when there is
    // none of that name. Saves the fields typed in as a template of that name.
    bool ApplyTemplate(const QString& name);
    void SaveTemplate(const QString& name);
    // What it shows, for the window's probe: the pictures read, each field's text and whether it
    // differs between them.
    QString Summary() const;
    int PicturesRead() const { return FPaths.size(); }

    // The fields, by the names of their parts.
    QLineEdit* TitleField = nullptr;
    QPlainTextEdit* CaptionField = nullptr;
    QLineEdit* KeywordsField = nullptr;
    QLineEdit* CreatorField = nullptr;
    QLineEdit* RightsField = nullptr;
    QLineEdit* CityField = nullptr;
    QLineEdit* CountryField = nullptr;
    QLabel* SomeKeywords = nullptr;  // the keywords only some of the pictures have
    QLabel* Heading = nullptr;       // how many pictures it shows
    QComboBox* Templates = nullptr;  // the templates' names, editable for a new one
    QPushButton* WriteButton = nullptr;

  public slots:
    // The chosen pictures or their files changed: read again while it is shown (the fields typed
    // in keep what was typed).
    void ChosenChanged();

  signals:
    // The pictures were read and the fields filled.
    void Read();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TField {
        TCaptionField field;
        QLineEdit* line = nullptr;
        QPlainTextEdit* text = nullptr;
        bool edited = false;
        bool differs = false;
        QString Text() const;
        void Show(const QString& value, bool differ);
    };
    void Build();
    void ReadChosen();
    void PlaceBesidePicture();
    void Fill(const QStringList& paths, const std::vector<TCaptions>& captions);
    void FillTemplates();
    void CompleteKeyword();
    // The keyword field's keywords, as typed.
    QStringList TypedKeywords() const;
    void ReplaceCodeTyped(QLineEdit* line);

    TSettings& FSettings;
    std::function<QStringList()> FChosen;
    std::function<QStringList()> FKnown;
    std::function<void(const QStringList&, const TCaptionsEdit&)> FWrite;
    std::vector<TField> FFields;
    bool FKeywordsEdited = false;
    bool FPlaced = false;         // placed beside the picture on its first showing
    QStringList FCommonKeywords;  // the keywords every picture read has
    QStringList FPaths;           // the pictures read
    QThreadPool* FPool;
    quint64 FGeneration = 0;
    QTimer* FReadLater;
    QCompleter* FCompleter;
    QStringListModel* FCompletions;
    std::map<std::string, std::string> FCodes;
};

}  // namespace tarvelo
