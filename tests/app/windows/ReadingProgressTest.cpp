// The step label while a kind is read: the count alone when no total is known (or the total was
// told too low), "of N" with a total, and the time left from the rate so far once the read has
// settled, in seconds under a minute and in minutes above.

#include "app/windows/ReadingProgress.h"

#include <QtTest>

class ReadingProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void Text_data()
    {
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("expected");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        const qint64 settle = ReadingProgress::kSettleMs;
        const int settleItems = ReadingProgress::kSettleItems;
        QTest::newRow("no total") << 12345 << 0 << qint64(60000) << "Reading Contacts ... 12345 read";
        QTest::newRow("total told too low") << 150 << 100 << qint64(60000) << "Reading Contacts ... 150 read";
        QTest::newRow("nothing read yet") << 0 << 1000 << settle << "Reading Contacts ... 0 of 1000 read";
        QTest::newRow("not settled yet")
            << settleItems - 1 << 1000000 << settle - 1
            << QStringLiteral("Reading Contacts ... %1 of 1000000 read").arg(settleItems - 1);
        // 100 items in 10 s, 900 to go: 90 s, a minute and a half, said as 2 minutes.
        QTest::newRow("minutes, rounded")
            << 100 << 1000 << qint64(10000) << "Reading Contacts ... 100 of 1000 read, about 2 min left";
        // 500 items in 1 s: settled by the count; 250 to go: half a second, said as 1 s.
        QTest::newRow("settled by count, under a second")
            << settleItems << settleItems + settleItems / 2 << qint64(1000)
            << QStringLiteral("Reading Contacts ... %1 of %2 read, about 1 s left")
                   .arg(settleItems)
                   .arg(settleItems * 3 / 2);
        // 12345 in 30 s; 1187655 to go: 2886 s, 48 minutes.
        QTest::newRow("a million") << 12345 << 1200000 << qint64(30000)
                                   << "Reading Contacts ... 12345 of 1200000 read, about 48 min left";
        // 600 in 4 s; 3400 to go: 22.7 s.
        QTest::newRow("seconds") << 600 << 4000 << qint64(4000)
                                 << "Reading Contacts ... 600 of 4000 read, about 23 s left";
        // Just under a minute left stays in seconds; just over is a minute.
        QTest::newRow("59 s") << 1000 << 60000 << qint64(1000)
                              << "Reading Contacts ... 1000 of 60000 read, about 59 s left";
        QTest::newRow("61 s") << 1000 << 62000 << qint64(1000)
                              << "Reading Contacts ... 1000 of 62000 read, about 1 min left";
        QTest::newRow("all read") << 4000 << 4000 << qint64(4000) << "Reading Contacts ... 4000 of 4000 read";
    }

    void Text()
    {
        QFETCH(int, read);
        QFETCH(int, expected);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, text);
        QCOMPARE(ReadingProgress::Text(QStringLiteral("Reading Contacts"), read, expected, elapsedMs), text);
    }
};

QTEST_MAIN(ReadingProgressTest)
#include "ReadingProgressTest.moc"
