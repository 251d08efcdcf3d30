#pragma once
// What the step label says while a kind is read: how many items were read, of how many when the
// folders told, and, once the rate so far says enough, about how long the rest will take.

#include <QCoreApplication>
#include <QString>

class ReadingProgress
{
    Q_DECLARE_TR_FUNCTIONS(ReadingProgress)

public:
    // `reading` is the kind's reading text ("Reading Contacts"); `itemsExpected` is 0 when unknown;
    // `elapsedMs` is the time since the kind's read began. The time left is told once the read has
    // run kSettleMs or read kSettleItems items, and while fewer items were read than expected: in
    // seconds under a minute, in minutes (rounded) above.
    static QString Text(const QString& reading, int itemsRead, int itemsExpected, qint64 elapsedMs);

    static constexpr qint64 kSettleMs = 3000;
    static constexpr int kSettleItems = 500;
};
