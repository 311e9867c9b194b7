/*
 * Sample objects for turning Qt properties into report JSON, with one property for each kind of
 * value: numbers, texts, dates, an enumeration, flags, a child object and lists. Blank values
 * stand beside filled ones, so a converter meets both.
 */
#pragma once

// Objects whose properties the report JSON tests convert.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TTestReportItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)

public:
    QString Name;
};

class TTestReportObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(QString Empty MEMBER Empty)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QDateTime Never MEMBER Never)
    Q_PROPERTY(QDateTime Created MEMBER Created)
    Q_PROPERTY(TKind Kind MEMBER Kind)
    Q_PROPERTY(TOptions Options READ options)
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(QObject *Nothing MEMBER Nothing)
    Q_PROPERTY(TTestReportItem *Child MEMBER Child)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(QList<TTestReportItem *> Items MEMBER Items)

public:
    enum TKind { ttAnalyzer, ttExplorer };
    Q_ENUM(TKind)
    enum TOption { opFirst = 1, opSecond = 2, opThird = 4 };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

    TOptions options() const { return Options; }

    int Count = 3;
    QString Empty;
    QString Title = QStringLiteral("T");
    QDateTime Never;
    QDateTime Created = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    TKind Kind = ttExplorer;
    // The value is 1 + 4 = 5, which skips opSecond, so a converter has to tell the set flags apart
    // from the unset one between them.
    TOptions Options = TOptions(opFirst | opThird);
    bool Enabled = true;
    double Ratio = 0.5;
    int Tag = 9;
    QObject *Nothing = nullptr;
    // Nothing here deletes Child or the entries of Items; whoever sets them looks after their
    // lifetime.
    TTestReportItem *Child = nullptr;
    QStringList Lines = {QStringLiteral("a"), QStringLiteral("b")};
    QList<TTestReportItem *> Items;
};
