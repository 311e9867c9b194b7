#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QResizeEvent;

// The one-line entry of an Oracle database connection on the parameter pages:
// user name, password and an alias box offering the aliases of the client's
// "tnsnames.ora", with an "(optional)" note at the right.
class TframeDBConnection : public QWidget
{
    Q_OBJECT

public:
    explicit TframeDBConnection(QWidget *parent = nullptr);

    // The connect text of the fields as they stand: the user, "/" and the
    // password when there is one, "@" and the alias when there is one.
    QString Connection() const;
    // Splits a connect text into the fields, each part trimmed; a field the text
    // does not name keeps its value. The alias starts after the last "@", so a
    // password may hold "@".
    void setConnection(const QString &value);

    bool Optional() const { return m_optional; }
    void setOptional(bool value);

    QLineEdit *edUsername() const { return m_username; }
    QLineEdit *edPassword() const { return m_password; }
    QComboBox *cbAlias() const { return m_alias; }
    QLabel *lbOptional() const { return m_optionalLabel; }

    // Fills the alias box from the client's "tnsnames.ora"; when the file cannot
    // be found or read, the box holds one item that says so.
    void FillAliases();

    // At least as wide as shows each field's placeholder whole; wide enough for the
    // "(optional)" note as well when it is asked for. Where a layout gives less
    // than both, the note is left out, so that the fields keep their captions.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutFields();
    // The least width that shows every field's placeholder whole.
    int fieldsWidth() const;
    // The room of the note with its gap.
    int noteWidth() const;

    QLineEdit *m_username;
    QLineEdit *m_password;
    QComboBox *m_alias;
    QLabel *m_optionalLabel;
    bool m_optional = true;
};
