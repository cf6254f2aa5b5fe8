#pragma once

// Golden reports: the viewer's "Ascii Text" export of a report compared, line by line, with a
// checked-in file. With QUILLORY_UPDATE_GOLDEN=1 the file is written anew instead; read every
// changed line before checking it in.

#include "reports/PlainText.h"
#include "reports/ReportState.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {

// The export the viewer writes for the report's script.
inline QByteArray ExportedText(const reports::ReportState &state)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(reports::WritePlainText(state, {}, out));
    return out.data();
}

// Compares the export of `state` with the file `name` in `directory`.
inline void CompareWithGolden(const reports::ReportState &state, const QString &directory,
                              const QString &name)
{
    const QString path = directory + u'/' + name;
    const QByteArray actual = ExportedText(state);
    if (qEnvironmentVariableIntValue("QUILLORY_UPDATE_GOLDEN") == 1) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(actual);
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no golden file " << path.toStdString();
    const QStringList want = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    const QStringList got = QString::fromLatin1(actual).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
        ASSERT_EQ(got.value(i).toStdString(), want.value(i).toStdString())
            << name.toStdString() << ", line " << i + 1;
}

} // namespace testsupport
