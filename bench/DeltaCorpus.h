/*
 * Builds one Delta JSON array by string concatenation on the first call and returns that stored
 * text afterwards. A line is three short text runs, sometimes an image, then a newline operation
 * carrying the line's format. Styles follow from the line number, so runs are repeatable.
 */
#pragma once

// The large rich-text document the benchmarks load: about 1.7 MB of Delta JSON in 50,000
// operations (mixed inline styles, line formats, lists and images).
#include <QString>
#include <QStringList>

namespace tarnwick::bench {

inline QString largeDocument()
{
    static const QString document = [] {
        const QStringList inlineAttributes { QString(), QString(), QStringLiteral(R"({"bold":true})"),
            QStringLiteral(R"({"italic":true})"), QStringLiteral(R"({"color":"#e53935"})"),
            QStringLiteral(R"({"link":"https://example.com/page"})"),
            QStringLiteral(R"({"background":"#fff59d","underline":true})") };
        const QStringList lineAttributes { QString(), QStringLiteral(R"({"header":2})"),
            QStringLiteral(R"({"list":"bullet"})"), QStringLiteral(R"({"indent":1,"list":"ordered"})"),
            QStringLiteral(R"({"list":"unchecked"})"), QStringLiteral(R"({"align":"center"})") };
        QString json = QStringLiteral("[");
        int operations = 0;
        // The insert argument must already be a JSON value, quotes included; empty attributes
        // leave the key out.
        const auto add = [&](const QString &insert, const QString &attributes) {
            if (operations++ > 0) {
                json += QLatin1Char(',');
            }
            json += QStringLiteral("{\"insert\":") + insert;
            if (!attributes.isEmpty()) {
                json += QStringLiteral(",\"attributes\":") + attributes;
            }
            json += QLatin1Char('}');
        };
        for (int line = 0; operations < 50000; ++line) {
            // Runs alternate between plain and formatted, so no two neighbours merge.
            for (int run = 0; run < 3; ++run) {
                const QString attributes
                    = run % 2 == 0 ? QString() : inlineAttributes.at(2 + (line + run) % 5);
                add(QStringLiteral("\"t%1\"").arg(line % 1000), attributes);
            }
            if (line % 25 == 0) {
                add(QStringLiteral(R"({"image":"https://cdn.example.com/%1.png"})").arg(line), QString());
            }
            add(QStringLiteral("\"\\n\""), lineAttributes.at(line % 6));
        }
        json += QLatin1Char(']');
        return json;
    }();
    return document;
}

} // namespace tarnwick::bench
