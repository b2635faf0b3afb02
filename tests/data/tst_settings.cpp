#include "data/Gb18030.h"
#include "data/IniFile.h"
#include "data/InstallationKeys.h"
#include "data/SafeFile.h"
#include "data/SoftSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using namespace qinghe;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultsWhenMissing_data();
    void defaultsWhenMissing();
    void showPurchasePrice_data();
    void showPurchasePrice();
    void readsLikeProfileFunctions_data();
    void readsLikeProfileFunctions();
    void readsGbkFile();
    void characterOutsideGbkSurvives();
    void encodingFollowsTheFile_data();
    void encodingFollowsTheFile();
    void writeKeepsOtherLines();
    void byteOrderMarkInsideTheFile_data();
    void byteOrderMarkInsideTheFile();
    void writeCreatesFileAndRefusesBrokenLines();
    void valuesReadBackAsTyped_data();
    void valuesReadBackAsTyped();
    void longValueIsCut_data();
    void longValueIsCut();
    void hugeLineIsCutAndKept_data();
    void hugeLineIsCutAndKept();
    void settingsFileThatIsNotAFile();
    void installationKeys();
    void atomicWrite();
    void atomicWriteFailsWholly();
    void atomicWriteFollowsALink();
    void atomicWriteReplacesAReadOnlyFile();
    void atomicWriteLeftoversOfBothForms();

private:
    QTemporaryDir dir_;
};

void TestSettings::defaultsWhenMissing_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no soft.ini at all
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("other section only") << QByteArray("[other]\r\n使用者=x\r\n软件名称=y\r\n");
    QTest::newRow("keys before any section") << QByteArray("软件名称=y\r\n公司宣言=z\r\n[信息]\r\n");
    QTest::newRow("section without the keys") << QByteArray("[信息]\r\n其他=1\r\n[设置]\r\n");
}

void TestSettings::defaultsWhenMissing()
{
    QFETCH(QByteArray, content);
    const QString programDir = dir_.path() + "/defaults-" + QTest::currentDataTag();
    QVERIFY(QDir().mkpath(programDir));
    if (!content.isEmpty())
        writeBytes(programDir + "/soft.ini", toGb18030(QString::fromUtf8(content)));

    const SoftSettings s(programDir);
    QCOMPARE(s.softwareName(), QStringLiteral("青禾家电维修管理系统"));
    QCOMPARE(s.slogan(), QStringLiteral("竭诚为您服务"));
    QCOMPARE(s.showPurchasePriceText(), QStringLiteral("真"));
    QVERIFY(s.showPurchasePrice());
    for (const QString& v :
         {s.shopName(), s.phone(), s.address(), s.loginPicture(), s.windowPicture(), s.backgroundPicture()})
        QVERIFY(v.isNull() || v.isEmpty());
}

void TestSettings::showPurchasePrice_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("shown");
    QTest::newRow("真") << "显示进货价=真" << true;
    QTest::newRow("假") << "显示进货价=假" << false;
    QTest::newRow("1") << "显示进货价=1" << false;
    QTest::newRow("true") << "显示进货价=true" << false;
    QTest::newRow("empty") << "显示进货价=" << false;
    QTest::newRow("missing key") << "其他=假" << true;
}

void TestSettings::showPurchasePrice()
{
    QFETCH(QString, line);
    QFETCH(bool, shown);
    const QString programDir = dir_.path() + "/price";
    QVERIFY(QDir().mkpath(programDir));
    writeBytes(programDir + "/soft.ini", toGb18030("[设置]\r\n" + line + "\r\n"));
    QCOMPARE(SoftSettings(programDir).showPurchasePrice(), shown);
}

void TestSettings::readsLikeProfileFunctions_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("names ignore case") << "[Dizhi]\nMULU=c:\\x.bfd\n"
                                       << "dizhi"
                                       << "mulu"
                                       << "c:\\x.bfd";
    QTest::newRow("blanks around names and value") << "  [ dizhi ]  \n\t mulu \t=  a b  \n"
                                                   << "dizhi"
                                                   << "mulu"
                                                   << "a b";
    QTest::newRow("one pair of quotes removed") << "[s]\nk= \"\"a \" \n"
                                                << "s"
                                                << "k"
                                                << "\"a ";
    QTest::newRow("lone quote kept") << "[s]\nk=\"\n"
                                     << "s"
                                     << "k"
                                     << "\"";
    QTest::newRow("text after the first equals") << "[s]\nk=a=b\n"
                                                 << "s"
                                                 << "k"
                                                 << "a=b";
    QTest::newRow("first of a repeated key") << "[s]\nk=1\nk=2\n"
                                             << "s"
                                             << "k"
                                             << "1";
    QTest::newRow("first of a repeated section") << "[s]\na=1\n[s]\nk=2\n"
                                                 << "s"
                                                 << "k"
                                                 << "default";
    QTest::newRow("comment is no key") << "[s]\n;k=1\n"
                                       << "s"
                                       << "k"
                                       << "default";
    QTest::newRow("CR LF, LF and CR breaks") << "[s]\r\na=1\rb=2\nk=3\r\n"
                                             << "s"
                                             << "k"
                                             << "3";
    QTest::newRow("empty value is not the default") << "[s]\nk=\n"
                                                    << "s"
                                                    << "k"
                                                    << "";
    QTest::newRow("full-width blank is not trimmed") << "[s]\nk=\u3000x\u3000\n"
                                                     << "s"
                                                     << "k"
                                                     << "\u3000x\u3000";
}

void TestSettings::readsLikeProfileFunctions()
{
    QFETCH(QString, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString path = dir_.path() + "/profile.ini";
    writeBytes(path, toGb18030(content));
    QCOMPARE(IniFile(path).read(section, key, "default"), expected);
}

void TestSettings::readsGbkFile()
{
    // "[信息]\r\n使用者=青禾维修\r\n电话=廬擺\r\n[廬]\r\nk=1\r\n" as a GBK editor saves it
    // (青禾 is C7E0 BACC). 廬 is 8F5D and 擺 945B: their second bytes look like "]" and "[".
    const QByteArray gbk = QByteArray::fromHex("5bd0c5cfa25d0d0a"
                                               "cab9d3c3d5df3dc7e0baccceacd0de0d0a"
                                               "b5e7bbb03d8f5d945b0d0a"
                                               "5b8f5d5d0d0a"
                                               "6b3d310d0a");
    const QString programDir = dir_.path() + "/gbk";
    QVERIFY(QDir().mkpath(programDir));
    writeBytes(programDir + "/soft.ini", gbk);
    SoftSettings s(programDir);
    QCOMPARE(s.shopName(), QStringLiteral("青禾维修"));
    QCOMPARE(s.phone(), QStringLiteral("廬擺"));
    QCOMPARE(s.file().read("廬", "k"), QStringLiteral("1"));

    // A new key goes at the end of its section, in GBK; every present line keeps its bytes.
    QVERIFY(s.setValue("信息", "地址", "东街"));
    const qsizetype nextSection = gbk.indexOf(QByteArray::fromHex("5b8f5d5d"));
    QCOMPARE(readBytes(programDir + "/soft.ini"),
             gbk.left(nextSection) + QByteArray::fromHex("b5d8d6b73db6abbdd60d0a") + gbk.mid(nextSection));
}

void TestSettings::characterOutsideGbkSurvives()
{
    const QString path = dir_.path() + "/wide.ini";
    const QString value = QString::fromUcs4(U"店\U00020000铺😀");
    IniFile ini(path);
    QVERIFY(ini.write("信息", "使用者", value));
    QCOMPARE(IniFile(path).read("信息", "使用者"), value);
    // U+20000 is the four-byte GB18030 sequence 95 32 82 36.
    QVERIFY(readBytes(path).contains(QByteArray::fromHex("95328236")));
}

void TestSettings::encodingFollowsTheFile_data()
{
    QTest::addColumn<QByteArray>("before"); // soft.ini as found
    QTest::addColumn<QString>("shopName");  // 使用者 as read from it
    QTest::addColumn<QByteArray>("after");  // once 电话 is set to "东街 8号"

    const QString text = "; 本店\n[信息]\n使用者=青禾维修\n电话=123\n[设置]\n显示进货价=假";
    const QString changed = "; 本店\n[信息]\n使用者=青禾维修\n电话=东街 8号\n[设置]\n显示进货价=假";
    const QByteArray bom = QByteArray::fromHex("efbbbf");
    QTest::newRow("UTF-8 from a Linux editor") << text.toUtf8() << "青禾维修" << changed.toUtf8();
    QTest::newRow("UTF-8 with a byte order mark") << bom + text.toUtf8() << "青禾维修" << bom + changed.toUtf8();
    QTest::newRow("GBK") << toGb18030(text) << "青禾维修" << toGb18030(changed);
    // New lines in a UTF-8 file take its LF; GB18030 files get the CR LF of the profile functions.
    QTest::newRow("UTF-8 without the key") << QByteArray("[信息]\n使用者=青禾维修\n[设置]\n") << "青禾维修"
                                           << QByteArray("[信息]\n使用者=青禾维修\n电话=东街 8号\n[设置]\n");
    QTest::newRow("UTF-8 without the section")
        << QByteArray("; 本店\n") << QString() << QByteArray("; 本店\n[信息]\n电话=东街 8号\n");
    // Valid UTF-8 only in part: GB18030, and the UTF-8 comment keeps its bytes.
    const QByteArray mixed = toGb18030("[信息]\r\n使用者=青禾维修\r\n电话=123\r\n") + QByteArray("; 备注\r\n");
    QByteArray mixedAfter = mixed;
    mixedAfter.replace("123", toGb18030("东街 8号"));
    QTest::newRow("GBK with a UTF-8 comment") << mixed << "青禾维修" << mixedAfter;
    // Nothing but ASCII tells no encoding: the shop's GB18030.
    QTest::newRow("ASCII only") << QByteArray("; shop\n") << QString()
                                << QByteArray("; shop\n") + toGb18030("[信息]\r\n电话=东街 8号\r\n");
    QTest::newRow("new file") << QByteArray() << QString() << toGb18030("[信息]\r\n电话=东街 8号\r\n");
}

void TestSettings::encodingFollowsTheFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, shopName);
    QFETCH(QByteArray, after);
    const QString programDir = dir_.path() + "/encoding-" + QTest::currentDataTag();
    QVERIFY(QDir().mkpath(programDir));
    const QString path = programDir + "/soft.ini";
    if (!before.isEmpty())
        writeBytes(path, before);

    SoftSettings settings(programDir);
    QCOMPARE(settings.shopName(), shopName);
    QVERIFY(settings.setValue(SoftSettings::infoSection(), "电话", "东街 8号"));
    QCOMPARE(readBytes(path), after);
    QCOMPARE(settings.phone(), QStringLiteral("东街 8号"));
}

void TestSettings::writeKeepsOtherLines()
{
    const QString path = dir_.path() + "/keep.ini";
    const QString before = "; 本店设置\n"
                           "[信息]\n"
                           "使用者 = 旧名\n"
                           "; 电话在下面\n"
                           "电话=123\n"
                           "\n"
                           "[设置]\n"
                           "显示进货价=假"; // last line without a break
    writeBytes(path, toGb18030(before));
    ::chmod(QFile::encodeName(path).constData(), 0640);

    IniFile ini(path);
    QVERIFY(ini.writeKeys("信息", {{"使用者", " 新名 "}, {"地址", "西街"}}));
    QVERIFY(ini.write("设置", "显示进货价", "真"));
    QVERIFY(ini.write("设置", "新键", "1"));
    QVERIFY(ini.write("dizhi", "mulu", "/x/BACK.bfd"));

    const QString after = "; 本店设置\n"
                          "[信息]\n"
                          "使用者=\" 新名 \"\n" // quoted to keep its blanks; the line keeps its own break
                          "; 电话在下面\n"
                          "电话=123\n"
                          "地址=西街\r\n"
                          "\n"
                          "[设置]\n"
                          "显示进货价=真\r\n"
                          "新键=1\r\n"
                          "[dizhi]\r\n"
                          "mulu=/x/BACK.bfd\r\n";
    QCOMPARE(fromGb18030(readBytes(path)), after);
    QCOMPARE(ini.read("信息", "使用者"), QStringLiteral(" 新名 ")); // read back as typed
    QCOMPARE(modeOf(path), mode_t(0600)); // the shop's settings are the owner's alone
}

// A byte-order mark anywhere but at the very start is a character of its line, for reads and
// writes alike: "\uFEFF[s]" is no section header, and a value may start with one.
void TestSettings::byteOrderMarkInsideTheFile_data()
{
    QTest::addColumn<QByteArray>("before");
    const QString text = QStringLiteral("; 本店\n\uFEFF[s]\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("GB18030") << toGb18030(text);
}

void TestSettings::byteOrderMarkInsideTheFile()
{
    QFETCH(QByteArray, before);
    const QString path = dir_.path() + "/bom-" + QTest::currentDataTag() + ".ini";
    writeBytes(path, before);
    IniFile ini(path, IniFile::Encodings::Gb18030OrUtf8);
    QCOMPARE(ini.read("s", "k", "default"), QStringLiteral("default"));
    QVERIFY(ini.write("s", "k", "@"));
    QCOMPARE(ini.read("s", "k", "default"), QStringLiteral("@"));
    QVERIFY(ini.write("s", "k", QStringLiteral("\uFEFFx")));
    QCOMPARE(ini.read("s", "k", "default"), QStringLiteral("\uFEFFx"));
}

void TestSettings::writeCreatesFileAndRefusesBrokenLines()
{
    const QString path = dir_.path() + "/new.ini";
    QFile::remove(path);
    IniFile ini(path);
    QVERIFY(ini.write("信息", "电话", "5551234"));
    QCOMPARE(readBytes(path), toGb18030("[信息]\r\n电话=5551234\r\n"));

    // A line break in a value, "=" in a key or "]" in a section would change other keys: refused.
    const QByteArray before = readBytes(path);
    QVERIFY(!ini.write("信息", "电话", "1\r\n[设置]\r\n显示进货价=假"));
    QVERIFY(!ini.errorText().isEmpty());
    QVERIFY(!ini.write("信息", "a=b", "1"));
    QVERIFY(!ini.write("信息]x", "a", "1"));
    QVERIFY(!ini.write("信息", "", "1"));
    // All or nothing: one bad entry stops the good one too.
    QVERIFY(!ini.writeKeys("信息", {{"地址", "东街"}, {"电话", "a\nb"}}));
    QCOMPARE(readBytes(path), before);
}

// Blanks and quotes at a value's ends survive a write and a read; a value that needs nothing keeps
// the plain form older files hold.
void TestSettings::valuesReadBackAsTyped_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QStringLiteral("城西路88号") << toGb18030("k=城西路88号");
    QTest::newRow("blanks") << QStringLiteral("  空格  ") << toGb18030("k=\"  空格  \"");
    QTest::newRow("a tab") << QStringLiteral("\tx") << QByteArray("k=\"\tx\"");
    QTest::newRow("quoted") << QStringLiteral("\"引号\"") << toGb18030("k=\"\"引号\"\"");
    QTest::newRow("one quote") << QStringLiteral("\"半") << toGb18030("k=\"半");
    QTest::newRow("only blanks") << QStringLiteral("   ") << QByteArray("k=\"   \"");
    QTest::newRow("inner quotes") << QStringLiteral("a \"b\" c") << QByteArray("k=a \"b\" c");
}

void TestSettings::valuesReadBackAsTyped()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, line);
    for (const auto encodings : {IniFile::Encodings::Gb18030, IniFile::Encodings::Gb18030OrUtf8}) {
        const QString path = dir_.path() + "/typed.ini";
        QFile::remove(path);
        IniFile ini(path, encodings);
        QVERIFY(ini.write("信息", "k", value));
        QCOMPARE(ini.read("信息", "k"), value);
        QVERIFY(readBytes(path).contains("\r\n" + line + "\r\n"));
        // Written again unchanged, it stays the same.
        QVERIFY(ini.write("信息", "k", ini.read("信息", "k")));
        QCOMPARE(ini.read("信息", "k"), value);
    }
}

void TestSettings::longValueIsCut_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("utf8"); // in a UTF-8 soft.ini the bytes are counted in UTF-8
    const QString a10239(10239, u'a');
    const QString a10238(10238, u'a');
    QTest::newRow("10239 bytes kept") << a10239 << a10239 << false;
    QTest::newRow("10240 bytes cut") << a10239 + "b" << a10239 << false;
    QTest::newRow("two-byte character not split") << a10238 + "中" << a10238 << false;
    QTest::newRow("two-byte character fits") << QString(10237, u'a') + "中b" << QString(10237, u'a') + "中" << false;
    QTest::newRow("four-byte character not split")
        << QString(10236, u'a') + QString::fromUcs4(U"\U00020000") << QString(10236, u'a') << false;
    QTest::newRow("UTF-8 three-byte character not split")
        << QString(10237, u'a') + "中" << QString(10237, u'a') << true;
    QTest::newRow("UTF-8 three-byte character fits")
        << QString(10236, u'a') + "中b" << QString(10236, u'a') + "中" << true;
}

void TestSettings::longValueIsCut()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(bool, utf8);
    const QString path = dir_.path() + "/long.ini";
    QFile::remove(path);
    if (utf8)
        writeBytes(path, "[信息]\n");
    IniFile ini(path, IniFile::Encodings::Gb18030OrUtf8);
    QVERIFY(ini.write("s", "k", value));
    QCOMPARE(ini.read("s", "k"), expected);
    const QByteArray bytes = readBytes(path);
    QVERIFY((utf8 ? QString::fromUtf8(bytes) : fromGb18030(bytes)).contains(value)); // the file keeps all of it
}

void TestSettings::hugeLineIsCutAndKept_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QString>("expected"); // what a read gives: 10239 bytes at most, whole characters
    // "中" is two bytes in GB18030 and three in UTF-8.
    QTest::newRow("GB18030") << false << false << QString(5119, u'中');
    QTest::newRow("UTF-8") << true << false << QString(3413, u'中');
    QTest::newRow("quoted") << false << true << QString(5119, u'中');
}

void TestSettings::hugeLineIsCutAndKept()
{
    // A value of megabytes: read cut, like any long value, and kept byte for byte by a save of other keys.
    QFETCH(bool, utf8);
    QFETCH(bool, quoted);
    QFETCH(QString, expected);
    const QString path = dir_.path() + "/huge.ini";
    const QString quote = quoted ? QStringLiteral("\"") : QString();
    const QString text = "[信息]\r\n使用者= " + quote + QString(3'000'000, u'中') + quote +
                         " \r\n电话=123\r\n[设置]\r\n显示进货价=假\r\n";
    const QByteArray before = utf8 ? text.toUtf8() : toGb18030(text);
    writeBytes(path, before);

    IniFile ini(path, IniFile::Encodings::Gb18030OrUtf8);
    QCOMPARE(ini.read("信息", "使用者"), expected);
    QCOMPARE(ini.read("信息", "电话"), QStringLiteral("123"));
    QCOMPARE(ini.read("设置", "显示进货价"), QStringLiteral("假"));

    // Saving another key leaves the huge line whole.
    QVERIFY(ini.write("信息", "电话", "456"));
    QByteArray after = before;
    after.replace(utf8 ? QByteArray("电话=123") : toGb18030("电话=123"),
                  utf8 ? QByteArray("电话=456") : toGb18030("电话=456"));
    QCOMPARE(readBytes(path), after);
    // Saving the key itself replaces the line with what was saved; the rest stays.
    QVERIFY(ini.write("信息", "使用者", "本店"));
    const QString saved = "[信息]\r\n使用者=本店\r\n电话=456\r\n[设置]\r\n显示进货价=假\r\n";
    QCOMPARE(readBytes(path), utf8 ? saved.toUtf8() : toGb18030(saved));
}

void TestSettings::settingsFileThatIsNotAFile()
{
    // A FIFO or a device in place of soft.ini: reads give the defaults at once, a save is refused.
    const QString fifo = dir_.path() + "/fifo.ini";
    const QString device = dir_.path() + "/zero.ini";
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QVERIFY(QFile::link("/dev/zero", device));
    for (const QString& path : {fifo, device}) {
        IniFile ini(path, IniFile::Encodings::Gb18030OrUtf8);
        QCOMPARE(ini.read("信息", "使用者", "默认"), QStringLiteral("默认"));
        QVERIFY(!ini.write("信息", "使用者", "x"));
        QVERIFY(!ini.errorText().isEmpty());
    }
}

void TestSettings::installationKeys()
{
    const QString programDir = dir_.path() + "/keys";
    QVERIFY(QDir().mkpath(programDir));

    // No keys.ini, or one lacking a key, is said as such: never the built-in keys in its place.
    QString error;
    QVERIFY(!InstallationKeys::load(programDir, &error));
    QVERIFY2(error.startsWith(QStringLiteral("密钥文件 keys.ini 丢失或无法读取！")), qPrintable(error));
    const QString path = programDir + "/keys.ini";
    writeBytes(path, "[KEYS]\r\nstore=abc\r\n");
    ::chmod(QFile::encodeName(path).constData(), 0644);
    QVERIFY(!InstallationKeys::load(programDir));

    // save tightens the mode.

    InstallationKeys k;
    k.database = " \"密钥 x=1\" ";
    k.store = "s;t[o]re";
    QVERIFY(k.save(programDir));
    QCOMPARE(modeOf(path), mode_t(0600));
    // In quotes, as keys.ini has always held them.
    QVERIFY(readBytes(path).contains(toGb18030("\ndatabase=\" \"密钥 x=1\" \"\r\n")));
    QVERIFY(readBytes(path).contains(toGb18030("\nstore=\"s;t[o]re\"\r\n")));
    const InstallationKeys back = InstallationKeys::load(programDir).value();
    QCOMPARE(back.database, k.database);
    QCOMPARE(back.store, k.store);

    // A password that would break the file is refused and the old keys stay.
    k.store = "a\nb";
    QVERIFY(!k.save(programDir));
    QCOMPARE(InstallationKeys::load(programDir)->store, QStringLiteral("s;t[o]re"));
}

void TestSettings::atomicWrite()
{
    const QString folder = dir_.path() + "/atomic";
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/备份日志.TXT";

    // Whatever the umask and the replaced file's mode, what is written is the owner's alone; an
    // explicit mode wins.
    const mode_t mask = ::umask(0);
    QString error;
    QVERIFY(writeFileAtomically(path, "one", {}, &error));
    QCOMPARE(modeOf(path), mode_t(0600));
    ::chmod(QFile::encodeName(path).constData(), 0666);
    QVERIFY(writeFileAtomically(path, "two"));
    QCOMPARE(readBytes(path), QByteArray("two"));
    QCOMPARE(modeOf(path), mode_t(0600));
    QVERIFY(writeFileAtomically(path, "three", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QCOMPARE(modeOf(path), mode_t(0640));
    const QString ownerOnly = createTemporaryFileFor(path);
    QCOMPARE(modeOf(ownerOnly), mode_t(0600));
    QVERIFY(QFile::remove(ownerOnly));
    ::umask(mask);
    QCOMPARE(entriesOf(folder), QStringList{"备份日志.TXT"});

    // A missing folder or a folder in the way fails, says why, and leaves nothing behind.
    error.clear();
    QVERIFY(!writeFileAtomically(folder + "/missing/x.ini", "x", {}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QDir().mkpath(folder + "/sub"));
    QVERIFY(!writeFileAtomically(folder + "/sub", "x", {}, &error));
    QCOMPARE(entriesOf(folder), (QStringList{"sub", "备份日志.TXT"}));

    // A file written by someone else is committed over the target.
    const QString temp = temporaryPathFor(path);
    QCOMPARE(QFileInfo(temp).absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY(!QFileInfo::exists(temp));
    writeBytes(temp, "archive");
    QVERIFY(commitTemporaryFile(temp, path, &error));
    QCOMPARE(readBytes(path), QByteArray("archive"));
    QVERIFY(!QFileInfo::exists(temp));

    // A failed commit removes the temporary file and keeps the target.
    writeBytes(temp, "other");
    QVERIFY(!commitTemporaryFile(temp, folder + "/missing/y", &error));
    QVERIFY(!QFileInfo::exists(temp));
    QCOMPARE(readBytes(path), QByteArray("archive"));
}

// A write the disk refuses half-way (here a file-size limit, as a full disk would) says why, keeps the
// target as it was and leaves no temporary file, named or not.
void TestSettings::atomicWriteFailsWholly()
{
    const QString folder = dir_.path() + "/atomic-full";
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/备份日志.TXT";
    QVERIFY(writeFileAtomically(path, "old"));

    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit kept = limit;
    limit.rlim_cur = 64 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString error;
    const bool written = writeFileAtomically(path, QByteArray(1024 * 1024, 'x'), {}, &error);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &kept), 0);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!written);
    QVERIFY2(error.startsWith(QStringLiteral("无法写入文件：") + path), qPrintable(error));
    QCOMPARE(readBytes(path), QByteArray("old"));
    QCOMPARE(entriesOf(folder), QStringList{"备份日志.TXT"});
}

// A file that is a link to another is written where the link points, as QSaveFile writes it; the
// link stays.
void TestSettings::atomicWriteFollowsALink()
{
    const QString folder = dir_.path() + "/atomic-link";
    QVERIFY(QDir().mkpath(folder + "/elsewhere"));
    const QString real = folder + "/elsewhere/log.txt";
    writeBytes(real, "old");
    QVERIFY(QFile::link(real, folder + "/log.txt"));
    QVERIFY(writeFileAtomically(folder + "/log.txt", "new"));
    QVERIFY(QFileInfo(folder + "/log.txt").isSymLink());
    QCOMPARE(readBytes(real), QByteArray("new"));
    QCOMPARE(modeOf(real), mode_t(0600));
    QCOMPARE(entriesOf(folder + "/elsewhere"), QStringList{"log.txt"});
}

// A file made read-only is replaced as any other and becomes owner-only (QSaveFile alone would refuse).
void TestSettings::atomicWriteReplacesAReadOnlyFile()
{
    const QString folder = dir_.path() + "/atomic-readonly";
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/备份日志.TXT";
    writeBytes(path, "old");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QString error;
    QVERIFY2(writeFileAtomically(path, "new", {}, &error), qPrintable(error));
    QCOMPARE(readBytes(path), QByteArray("new"));
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(entriesOf(folder), QStringList{"备份日志.TXT"});
}

// What a killed write of a file left: our temporary name and QSaveFile's ("<name>." and six letters);
// names that only look alike stay.
void TestSettings::atomicWriteLeftoversOfBothForms()
{
    const QString folder = dir_.path() + "/atomic-leftovers";
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/swap.plan";
    const QStringList leftovers{".swap.plan.tmp-00000000000000ff", "swap.plan.AbCdEf", "swap.plan.zzzzzz"};
    const QStringList kept{"swap.plan",         "swap.plan.Ab1dEf", "swap.plan.AbCdE",
                           "swap.plan.AbCdEfG", "soft.ini.AbCdEf",  ".swap.plan.tmp-12"};
    for (const QString& name : leftovers + kept)
        writeBytes(folder + u'/' + name, "x");
    QCOMPARE(removeAtomicWriteLeftoversOf(path), int(leftovers.size()));
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(entriesOf(folder), expected);
    // removeTemporaryFilesOf() looks for our own form only (an archive's, which QSaveFile never writes).
    QCOMPARE(removeTemporaryFilesOf(folder + "/soft.ini"), 0);
    QVERIFY(QFileInfo::exists(folder + "/soft.ini.AbCdEf"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
