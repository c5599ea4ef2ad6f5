// Device name fields in GBK and UTF-8: read whole, written without a split
// character and never past the field.

#include <cstring>

#include <gtest/gtest.h>

#include <QTextCodec>

#include "ui/MainWindow/Common/Schedule/State/DeviceNameField.h"

namespace {

// A field inside a larger block, with other bytes right behind it.
struct Block
{
    char field[kSdkNameLength];
    char next[8];
};

TEST(DeviceNameField, NameFieldsRead)
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    ASSERT_NE(nullptr, gbk);

    Block block;
    std::memset(&block, 'N', sizeof block);
    std::memset(block.field, 'a', kSdkNameLength);
    // No zero byte in the field: all 32 bytes, nothing of what follows.
    EXPECT_EQ(QString(32, QLatin1Char('a')), SdkNameToQString(block.field, gbk));

    std::memset(block.field, 0, kSdkNameLength);
    const QByteArray camera = gbk->fromUnicode(QStringLiteral("大门摄像机1"));
    std::memcpy(block.field, camera.constData(), static_cast<std::size_t>(camera.size()));
    EXPECT_EQ(QStringLiteral("大门摄像机1"), SdkNameToQString(block.field, gbk));

    EXPECT_TRUE(SdkNameToQString(nullptr, gbk).isEmpty());
}

TEST(DeviceNameField, NamesWrittenIntoFieldsKeepWholeCharacters)
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    const QString sixteen = QString(16, QChar(0x95e8)); // 16 two-byte characters: 32 bytes
    QString houses;                                     // characters of 4 bytes in UTF-8, each a surrogate pair
    for (int i = 0; i < 8; ++i)
        houses += QString::fromUcs4(U"\U0001F3E0", 1);
    struct Row
    {
        QTextCodec* codec;
        QString name;
        QString stored; // what reads back
        int bytes;      // bytes of the field in use
    } rows[] = {
        {gbk, QStringLiteral("Gate 1"), QStringLiteral("Gate 1"), 6},
        {gbk, sixteen, sixteen, 32}, // fills the field, no terminating zero
        {gbk, QStringLiteral("A") + sixteen, QStringLiteral("A") + sixteen.left(15), 31}, // no half character
        {gbk, QString(40, QLatin1Char('x')), QString(32, QLatin1Char('x')), 32},
        {utf8, QStringLiteral("x") + QString(16, QChar(0xe4)), QStringLiteral("x") + QString(15, QChar(0xe4)), 31},
        {utf8, QStringLiteral("abc") + houses, QStringLiteral("abc") + houses.left(14), 31},
        {gbk, QString(), QString(), 0},
    };
    for (const Row& row : rows) {
        Block block;
        std::memset(&block, 0xEE, sizeof block);
        QStringToSdkName(row.name, row.codec, block.field);
        EXPECT_EQ(row.stored, SdkNameToQString(block.field, row.codec)) << row.name.toStdString();
        for (int i = row.bytes; i < static_cast<int>(kSdkNameLength); ++i) {
            EXPECT_EQ(0, block.field[i]) << row.name.toStdString() << " byte " << i;
        }
        if (row.bytes > 0) {
            EXPECT_NE(0, block.field[row.bytes - 1]) << row.name.toStdString();
        }
        EXPECT_EQ(std::string(8, '\xEE'), std::string(block.next, 8)) << "written past the field";
    }
    QStringToSdkName(QStringLiteral("nowhere"), gbk, nullptr);
}

} // namespace
