#pragma once

// The small modal form through which a script asks the user for one value.
// It has no Cancel: only "&Ok" ends it, and it always answers a value.

#include <QAbstractSpinBox>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QVariant>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace AskValueEnums {
Q_NAMESPACE

enum TAskType {
    askNumber = 0,
    askString = 1,
    askPassword = 2,
    askDate = 3,
    askFloat = 4,
    askFilename = 5,
    askSaveFilename = 6,
    askDirectory = 7,
    askMemo = 8
};
Q_ENUM_NS(TAskType)

} // namespace AskValueEnums

using AskValueEnums::TAskType;
using enum AskValueEnums::TAskType;

// A spin edit over a 64-bit whole number or a double, with no range of its
// own and every digit of a float kept as typed.
class TAskSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT

public:
    TAskSpinEdit(bool floating, QWidget *parent);

    void setValue(double value);
    void setIntegerValue(qint64 value);
    double value() const;
    qint64 integerValue() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    bool m_floating;
};

// A line edit with a browse button that opens a file or folder dialog.
class TAskPathEdit : public QWidget
{
    Q_OBJECT

public:
    enum Mode { OpenFile, SaveFile, Directory };
    TAskPathEdit(Mode mode, const QString &filter, QWidget *parent);

    QLineEdit *edit() const { return m_edit; }
    QPushButton *browseButton() const { return m_browse; }
    QString text() const;
    void setText(const QString &text);

private:
    void browse();

    Mode m_mode;
    QString m_filter;
    QLineEdit *m_edit;
    QPushButton *m_browse;
};

// "desc|masks|desc|masks|" as a Qt name filter ("desc (m1 m2);;...").
QString QtFileDialogFilter(const QString &filter);
// Days since 30 December 1899 (the fraction the time of day) and back.
QDateTime DateTimeFromDays(double days);
double DaysFromDateTime(const QDateTime &dateTime);

class TFormAskValue : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAskValue(QWidget *parent = nullptr);

    // Builds the edit for the kind from the default, shows the form modally
    // and returns the edited value. par1 is the file filter of the file kinds.
    QVariant Execute(TAskType askt, const QString &prmpt, const QVariant &dflt, const QVariant &par1,
                     const QVariant &par2);

    QWidget *editControl() const { return m_editControl; }
    QWidget *topPanel() const { return m_topPanel; }
    QPushButton *okButton() const { return m_ok; }

    void reject() override;

private:
    QVariant readValue(TAskType askt) const;

    QWidget *m_topPanel;
    QLabel *m_prompt;
    QWidget *m_editPanel;
    QWidget *m_bottomPanel;
    QPushButton *m_ok;
    QWidget *m_editControl = nullptr;
};
