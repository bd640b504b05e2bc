// Round trips of the rich-text codec over documents the reference Delta library built
// (delta-fixture.jsonl beside this file, written once by write-fixture.mjs).
#include "core/detail/DeltaCodec.h"
#include "core/toolkit/RichTextUtil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

struct Document
{
    QString name;
    QString delta;
    QString plain;
    qsizetype length = 0;
};

QList<Document> fixture()
{
    QList<Document> documents;
    QFile file(QStringLiteral(TARNWICK_DELTA_FIXTURE));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << TARNWICK_DELTA_FIXTURE;
        return documents;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        documents.append(Document { row.value(QLatin1String("name")).toString(),
            row.value(QLatin1String("delta")).toString(), row.value(QLatin1String("plain")).toString(),
            qsizetype(row.value(QLatin1String("length")).toInteger()) });
    }
    return documents;
}

} // namespace

// Every document loads without falling back to plain text and is written back as the same text;
// its plain text and length are the library's, and the list's and the editor's readings agree.
TEST(DeltaOracle, DocumentsRoundTripWithTheirTextAndLength)
{
    const QList<Document> documents = fixture();
    ASSERT_GE(documents.size(), 100);
    for (const Document &expected : documents) {
        SCOPED_TRACE(expected.name.toStdString());
        QTextDocument document;
        const DeltaCodec::LoadResult loaded = DeltaCodec::load(document, expected.delta);
        EXPECT_FALSE(loaded.legacy) << loaded.error.toStdString();
        EXPECT_EQ(DeltaCodec::encode(document), expected.delta);
        EXPECT_EQ(DeltaCodec::plainText(document), expected.plain);
        EXPECT_EQ(DeltaCodec::editorLength(document), expected.length);
        EXPECT_EQ(RichTextUtil::getPlainTextFromQuillContent(expected.delta), expected.plain.trimmed());
        EXPECT_EQ(DeltaCodec::contentCharacterCount(expected.delta), expected.plain.trimmed().size());
    }
}
