#include "viewer/acting/CaptionPanel.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QSet>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

#include "codec/FileNames.h"
#include "summary/CaptionTemplates.h"

namespace tarvelo {

namespace {

// The most pictures read for the fields: a larger selection is written to whole, its fields shown
// from its first ones.
constexpr int kMostRead = 2000;

QString Joined(const QStringList& keywords) {
    return keywords.join(", ");
}

}  // namespace

QString TCaptionPanel::TField::Text() const {
    return line ? line->text() : text->toPlainText();
}

void TCaptionPanel::TField::Show(const QString& value, bool differ) {
    differs = differ;
    const QString placeholder =
        differ ? QCoreApplication::translate("tarvelo::TCaptionPanel", "（複数の値）") : QString();
    if (line) {
        line->setText(value);
        line->setPlaceholderText(placeholder);
    } else {
        text->setPlainText(value);
        text->setPlaceholderText(placeholder);
    }
}

TCaptionPanel::TCaptionPanel(QWidget* window, TSettings& settings)
    : QDialog(window),
      FSettings(settings),
      FPool(new QThreadPool(this)),
      FReadLater(new QTimer(this)),
      FCompleter(new QCompleter(this)),
      FCompletions(new QStringListModel(this)) {
    setObjectName("CaptionPanel");
    setWindowTitle(tr("キャプションとキーワード"));
    FPool->setMaxThreadCount(1);
    FReadLater->setSingleShot(true);
    FReadLater->setInterval(50);
    connect(FReadLater, &QTimer::timeout, this, &TCaptionPanel::ReadChosen);
    Build();
}

TCaptionPanel::~TCaptionPanel() {
    ++FGeneration;
    FPool->waitForDone();
}

void TCaptionPanel::Build() {
    auto* column = new QVBoxLayout(this);
    Heading = new QLabel(this);
    Heading->setObjectName("CaptionHeading");
    column->addWidget(Heading);
    auto* form = new QFormLayout;
    column->addLayout(form);
    const auto line = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->installEventFilter(this);
        return edit;
    };
    TitleField = line("CaptionTitle");
    CaptionField = new QPlainTextEdit(this);
    CaptionField->setObjectName("CaptionText");
    CaptionField->setTabChangesFocus(true);
    CaptionField->installEventFilter(this);
    CaptionField->setMinimumHeight(4 * CaptionField->fontMetrics().height());
    KeywordsField = line("CaptionKeywords");
    KeywordsField->setPlaceholderText(tr("カンマで区切る（階層は 場所|日本|京都）"));
    SomeKeywords = new QLabel(this);
    SomeKeywords->setObjectName("CaptionSomeKeywords");
    SomeKeywords->setWordWrap(true);
    CreatorField = line("CaptionCreator");
    RightsField = line("CaptionRights");
    CityField = line("CaptionCity");
    CountryField = line("CaptionCountry");
    form->addRow(tr("タイトル"), TitleField);
    form->addRow(tr("キャプション"), CaptionField);
    form->addRow(tr("キーワード"), KeywordsField);
    form->addRow(QString(), SomeKeywords);
    form->addRow(tr("作成者"), CreatorField);
    form->addRow(tr("著作権"), RightsField);
    form->addRow(tr("市区町村"), CityField);
    form->addRow(tr("国"), CountryField);
    FFields = {{TCaptionField::Title, TitleField},     {TCaptionField::Description, nullptr, CaptionField},
               {TCaptionField::Creator, CreatorField}, {TCaptionField::Rights, RightsField},
               {TCaptionField::City, CityField},       {TCaptionField::Country, CountryField}};
    for (TField& f : FFields) {
        const size_t i = static_cast<size_t>(&f - FFields.data());
        if (f.line) {
            connect(f.line, &QLineEdit::textEdited, this, [this, i] {
                FFields[i].edited = true;
                ReplaceCodeTyped(FFields[i].line);
            });
        } else {
            connect(f.text, &QPlainTextEdit::textChanged, this, [this, i] {
                QPlainTextEdit* text = FFields[i].text;
                if (text->signalsBlocked()) return;
                FFields[i].edited = true;
                // A code is replaced once the character after it is typed.
                QTextCursor cursor = text->textCursor();
                const QString all = text->toPlainText();
                const std::string bytes = all.toStdString();
                size_t before = all.left(cursor.position()).toStdString().size();
                const std::string replaced = ReplaceCodeBefore(bytes, before, FCodes);
                if (replaced == bytes) return;
                const QSignalBlocker quiet(text);
                text->setPlainText(QString::fromStdString(replaced));
                cursor = text->textCursor();
                cursor.setPosition(
                    static_cast<int>(QString::fromStdString(replaced.substr(0, before)).size()));
                text->setTextCursor(cursor);
            });
        }
    }
    connect(KeywordsField, &QLineEdit::textEdited, this, [this] {
        FKeywordsEdited = true;
        ReplaceCodeTyped(KeywordsField);
        CompleteKeyword();
    });
    FCompleter->setModel(FCompletions);
    FCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    FCompleter->setWidget(KeywordsField);
    connect(FCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& keyword) {
                // The keyword being typed is the one chosen.
                QString text = KeywordsField->text();
                const qsizetype cut = std::max(text.lastIndexOf(','), text.lastIndexOf(QChar(0x3001)));
                text = (cut < 0 ? QString() : text.left(cut + 1) + ' ') + keyword + ", ";
                KeywordsField->setText(text);
                FKeywordsEdited = true;
            });

    auto* templates = new QHBoxLayout;
    column->addLayout(templates);
    templates->addWidget(new QLabel(tr("テンプレート"), this));
    Templates = new QComboBox(this);
    Templates->setObjectName("CaptionTemplates");
    Templates->setEditable(true);
    Templates->setInsertPolicy(QComboBox::NoInsert);
    Templates->lineEdit()->setPlaceholderText(tr("名前"));
    templates->addWidget(Templates, 1);
    auto* apply = new QPushButton(tr("適用"), this);
    apply->setObjectName("CaptionApplyTemplate");
    apply->setToolTip(tr("テンプレートを選択中の写真に書き込みます（変数は写真ごとに埋めます）"));
    connect(apply, &QPushButton::clicked, this, [this] { ApplyTemplate(Templates->currentText()); });
    templates->addWidget(apply);
    auto* save = new QPushButton(tr("保存"), this);
    save->setObjectName("CaptionSaveTemplate");
    save->setToolTip(tr("入力した欄をこの名前のテンプレートとして保存します"));
    connect(save, &QPushButton::clicked, this, [this] { SaveTemplate(Templates->currentText()); });
    templates->addWidget(save);

    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch(1);
    WriteButton = new QPushButton(tr("書き込む（Ctrl+Enter）"), this);
    WriteButton->setObjectName("CaptionWrite");
    WriteButton->setDefault(false);
    WriteButton->setAutoDefault(false);
    connect(WriteButton, &QPushButton::clicked, this, [this] { WriteFields(); });
    buttons->addWidget(WriteButton);
    auto* close = new QPushButton(tr("閉じる"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    buttons->addWidget(close);
    resize(420, sizeHint().height());
}

bool TCaptionPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            WriteFields();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCaptionPanel::Open() {
    FCodes = ReadReplacementCodes(ReplacementCodesFile());
    FillTemplates();
    for (TField& f : FFields) f.edited = false;
    FKeywordsEdited = false;
    if (!FPlaced) PlaceBesidePicture();
    show();
    raise();
    activateWindow();
    TitleField->setFocus();
    ReadChosen();
}

void TCaptionPanel::PlaceBesidePicture() {
    // The picture being captioned stays in sight: the panel goes beside the window where the
    // screen has room, else over the window's right column (the metadata). Where the user moves
    // it afterwards, it stays.
    FPlaced = true;
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window || !window->screen()) return;
    adjustSize();
    const QRect frame = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    const int margin = 8;
    int x = frame.right() + 1 + margin;
    if (x + width() > screen.right()) x = frame.right() - width() - margin;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() - width()));
    const int y = std::clamp(frame.top() + margin * 4, screen.top(),
                             std::max(screen.top(), screen.bottom() - height()));
    move(x, y);
}

void TCaptionPanel::ChosenChanged() {
    if (isVisible()) FReadLater->start();
}

void TCaptionPanel::ReadChosen() {
    const QStringList paths = FChosen ? FChosen() : QStringList{};
    const quint64 generation = ++FGeneration;
    FPool->start([this, paths, generation] {
        std::vector<TCaptions> captions;
        for (qsizetype i = 0; i < std::min<qsizetype>(paths.size(), kMostRead); ++i) {
            if (generation != FGeneration) return;  // asked again meanwhile
            captions.push_back(ReadCaptions(NativeFileName(paths[i])));
        }
        QMetaObject::invokeMethod(
            this,
            [this, paths, captions, generation] {
                if (generation == FGeneration) Fill(paths, captions);
            },
            Qt::QueuedConnection);
    });
}

void TCaptionPanel::Fill(const QStringList& paths, const std::vector<TCaptions>& captions) {
    FPaths = paths;
    Heading->setText(paths.isEmpty() ? tr("写真が選ばれていません")
                                     : tr("%n 枚の写真", nullptr, int(paths.size())));
    for (TField& f : FFields) {
        if (f.edited) continue;  // what was typed stays
        const QSignalBlocker quiet(f.text ? static_cast<QObject*>(f.text) : f.line);
        if (captions.empty()) {
            f.Show({}, false);
            continue;
        }
        const std::string& first = CaptionText(captions.front(), f.field);
        const bool same = std::all_of(captions.begin(), captions.end(),
                                      [&](const TCaptions& c) { return CaptionText(c, f.field) == first; });
        f.Show(same ? QString::fromStdString(first) : QString(), !same);
    }
    // The keywords every picture has, in the first one's order; those only some have, apart.
    // Hierarchical keywords by their paths.
    FCommonKeywords.clear();
    QStringList some;
    std::vector<std::vector<std::string>> shown;
    for (const TCaptions& c : captions) shown.push_back(ShownKeywords(c));
    for (size_t i = 0; i < shown.size(); ++i)
        for (const std::string& k : shown[i]) {
            const QString keyword = QString::fromStdString(k);
            const bool everywhere =
                std::all_of(shown.begin(), shown.end(), [&](const std::vector<std::string>& s) {
                    return std::find(s.begin(), s.end(), k) != s.end();
                });
            QStringList& into = everywhere ? FCommonKeywords : some;
            if (!into.contains(keyword)) into << keyword;
        }
    if (!FKeywordsEdited) KeywordsField->setText(Joined(FCommonKeywords));
    SomeKeywords->setText(some.isEmpty() ? QString() : tr("一部の写真のみ: %1").arg(some.join(tr("、"))));
    SomeKeywords->setVisible(!some.isEmpty());
    // Completion from the listed pictures' keywords and the ones kept.
    QStringList completions = FKnown ? FKnown() : QStringList{};
    for (const QString& k : FSettings.KeptKeywords())
        if (!completions.contains(k)) completions << k;
    FCompletions->setStringList(completions);
    emit Read();
}

QStringList TCaptionPanel::TypedKeywords() const {
    TCaptionsEdit parsed;
    TakeCaptionAssignment("Keywords", ReplaceCodes(KeywordsField->text().toStdString(), FCodes), parsed);
    QStringList out;
    for (const std::string& k : parsed.keywords) out << QString::fromStdString(k);
    return out;
}

TCaptionsEdit TCaptionPanel::EditOfFields() const {
    TCaptionsEdit edit;
    for (const TField& f : FFields)
        if (f.edited) edit.set[f.field] = ReplaceCodes(f.Text().trimmed().toStdString(), FCodes);
    if (FKeywordsEdited) {
        const QStringList typed = TypedKeywords();
        for (const QString& k : typed)
            if (!FCommonKeywords.contains(k)) edit.add.push_back(k.toStdString());
        for (const QString& k : FCommonKeywords)
            if (!typed.contains(k)) edit.remove.push_back(k.toStdString());
    }
    return edit;
}

bool TCaptionPanel::WriteFields() {
    const TCaptionsEdit edit = EditOfFields();
    if (edit.Empty() || !FWrite || !FChosen) return false;
    const QStringList chosen = FChosen();
    if (chosen.isEmpty()) return false;
    QStringList added;
    for (const std::string& k : edit.add) added << QString::fromStdString(k);
    FSettings.KeepKeywords(added);
    FWrite(chosen, edit);
    // What the pictures hold once written, until they are read again: the fields typed in are
    // every picture's, and so are the keywords typed.
    for (TField& f : FFields) {
        if (f.edited) f.differs = false;
        f.edited = false;
    }
    if (FKeywordsEdited) FCommonKeywords = TypedKeywords();
    FKeywordsEdited = false;
    return true;
}

bool TCaptionPanel::ApplyTemplate(const QString& name) {
    for (const TCaptionTemplate& t : ReadCaptionTemplates(CaptionTemplatesFile())) {
        if (QString::fromStdString(t.name) != name) continue;
        const QStringList chosen = FChosen ? FChosen() : QStringList{};
        if (chosen.isEmpty() || !FWrite || t.edit.Empty()) return false;
        QStringList kept;
        for (const auto* list : {&t.edit.keywords, &t.edit.add})
            for (const std::string& k : *list)
                if (k.find('{') == std::string::npos) kept << QString::fromStdString(k);
        FSettings.KeepKeywords(kept);
        FWrite(chosen, t.edit);
        return true;
    }
    return false;
}

void TCaptionPanel::SaveTemplate(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    // The fields typed in, as they stand (variables kept), the keywords typed as added ones.
    TCaptionTemplate made{trimmed.toStdString(), {}};
    for (const TField& f : FFields)
        if (f.edited || (!f.differs && !f.Text().isEmpty()))
            made.edit.set[f.field] = ReplaceCodes(f.Text().trimmed().toStdString(), FCodes);
    for (const QString& k : TypedKeywords()) made.edit.add.push_back(k.toStdString());
    std::vector<TCaptionTemplate> templates = ReadCaptionTemplates(CaptionTemplatesFile());
    std::erase_if(templates, [&](const TCaptionTemplate& t) { return t.name == made.name; });
    templates.push_back(made);
    try {
        WriteCaptionTemplates(CaptionTemplatesFile(), templates);
    } catch (const std::exception& e) {
        Heading->setText(tr("テンプレートを保存できません: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    FillTemplates();
    Templates->setCurrentText(trimmed);
}

void TCaptionPanel::FillTemplates() {
    const QString current = Templates->currentText();
    Templates->clear();
    for (const TCaptionTemplate& t : ReadCaptionTemplates(CaptionTemplatesFile()))
        Templates->addItem(QString::fromStdString(t.name));
    Templates->setCurrentText(current);
}

void TCaptionPanel::CompleteKeyword() {
    const QString text = KeywordsField->text();
    const qsizetype cut = std::max(text.lastIndexOf(','), text.lastIndexOf(QChar(0x3001)));
    const QString typing = text.mid(cut + 1).trimmed();
    if (typing.isEmpty()) {
        FCompleter->popup()->hide();
        return;
    }
    FCompleter->setCompletionPrefix(typing);
    if (FCompleter->completionCount() > 0)
        FCompleter->complete();
    else
        FCompleter->popup()->hide();
}

void TCaptionPanel::ReplaceCodeTyped(QLineEdit* line) {
    if (FCodes.empty()) return;
    const QString text = line->text();
    const std::string bytes = text.toStdString();
    size_t before = text.left(line->cursorPosition()).toStdString().size();
    const std::string replaced = ReplaceCodeBefore(bytes, before, FCodes);
    if (replaced == bytes) return;
    line->setText(QString::fromStdString(replaced));
    line->setCursorPosition(static_cast<int>(QString::fromStdString(replaced.substr(0, before)).size()));
}

QString TCaptionPanel::Summary() const {
    QStringList lines;
    lines << QString("pictures=%1").arg(FPaths.size());
    for (const TField& f : FFields)
        lines << QString::fromStdString(CaptionFieldName(f.field)) + "=" + f.Text() +
                     (f.differs ? "|differs" : "");
    lines << "Keywords=" + KeywordsField->text() << "SomeKeywords=" + SomeKeywords->text();
    return lines.join('\n');
}

}  // namespace tarvelo
