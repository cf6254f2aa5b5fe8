// tools/rpttool run as a developer runs it: the sample script drawn as text, PDF and PNG pages.

#include "reports/PainterDevice.h"
#include "reports/PlainText.h"
#include "reports/ReportState.h"
#include "reports/ScriptFile.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports;

namespace {

QByteArray run(const QString &program, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

} // namespace

TEST(RptTool, SampleAsTextPdfAndPngPages)
{
    const QString tool = QStringLiteral(RPTTOOL_PATH);
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("sample.rpt"));
    bool ok = false;
    run(tool, {QStringLiteral("sample"), script, QStringLiteral("--records"), QStringLiteral("130")}, &ok);
    ASSERT_TRUE(ok);
    ReportState state;
    QString error;
    ASSERT_TRUE(ReadScriptFile(state, script, &error)) << error.toStdString();
    int ejects = 0;
    for (int r = 0; r < state.script.rowCount(); ++r)
        ejects += state.script.cell(r, 0) == QLatin1String("EJECT");
    ASSERT_GE(ejects, 2);

    // The text is the script's plain text; with --rules the rule lines follow "U" rows.
    const QByteArray text = run(tool, {QStringLiteral("text"), script}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(QString::fromLatin1(text), PlainText(state, {}) + QStringLiteral("\r\n"));
    const QByteArray ruled = run(tool, {QStringLiteral("text"), script, QStringLiteral("--rules")}, &ok);
    EXPECT_EQ(QString::fromLatin1(ruled), PlainText(state, {false, true}) + QStringLiteral("\r\n"));
    const QByteArray tabbed = run(tool, {QStringLiteral("text"), script, QStringLiteral("--tabs")}, &ok);
    EXPECT_EQ(QString::fromLatin1(tabbed), PlainText(state, {true, false}) + QStringLiteral("\r\n"));

    // One page per "EJECT" and one more, as PDF and as A4 pictures at 100 dots per inch.
    const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
    run(tool, {QStringLiteral("pdf"), script, pdf}, &ok);
    ASSERT_TRUE(ok);
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}, &ok));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(ejects + 1))))
        << info.toStdString();
    const QStringList pngs =
        QString::fromUtf8(run(tool, {QStringLiteral("png"), script, dir.filePath(QStringLiteral("p"))}, &ok))
            .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(ok);
    ASSERT_EQ(pngs.size(), ejects + 1);
    const QImage first(pngs.first());
    EXPECT_EQ(first.size(), DefaultPaperLayout().fullRectPixels(100).size());
    // The letterhead's picture (a blue disc) is drawn, centred on column 35 of 71.
    const QImage blue = first.convertToFormat(QImage::Format_RGB32);
    int found = -1;
    for (int y = 0; y < 300 && found < 0; ++y)
        for (int x = 0; x < blue.width(); ++x)
            if (qBlue(blue.pixel(x, y)) > 120 && qRed(blue.pixel(x, y)) < 80) {
                found = x;
                break;
            }
    EXPECT_GT(found, 350);
    EXPECT_LT(found, 440);
}
