/*
 * Builds the progress text from the counts and adds a time left that assumes the rest is read at
 * the average rate so far.
 */
#include "app/windows/ReadingProgress.h"

QString ReadingProgress::Text(const QString& reading, int itemsRead, int itemsExpected, qint64 elapsedMs)
{
    // A count the folders told too low is dropped rather than shown as "120 of 100".
    if (itemsExpected <= 0 || itemsRead > itemsExpected)
        return tr("%1 ... %2 read").arg(reading).arg(itemsRead);
    const QString count = tr("%1 ... %2 of %3 read").arg(reading).arg(itemsRead).arg(itemsExpected);
    const bool settled = elapsedMs >= kSettleMs || itemsRead >= kSettleItems;
    if (!settled || itemsRead <= 0 || elapsedMs <= 0 || itemsRead == itemsExpected)
        return count;
    // 600 of 1800 items in 20 s leave 20 * 1200 / 600 = 40 s. From 59.5 s on, rounding would give
    // "60 s", so minutes take over.
    const double leftSeconds =
        double(elapsedMs) / 1000.0 * double(itemsExpected - itemsRead) / double(itemsRead);
    if (leftSeconds < 59.5) {
        const int seconds = qMax(1, qRound(leftSeconds));
        return tr("%1, about %n s left", nullptr, seconds).arg(count);
    }
    const int minutes = qMax(1, qRound(leftSeconds / 60.0));
    return tr("%1, about %n min left", nullptr, minutes).arg(count);
}
