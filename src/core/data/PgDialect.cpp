/*
 * Cuts a statement into tokens, edits their text in place and joins them again, so what no rule
 * matches comes out as it was written. translate() numbers the placeholders while splitting,
 * rewrites the like operators, then settles the conflict clause, the row order and the returned
 * key. The passes change or empty a token's text but add or remove no token, so an index found by
 * one of them still holds when the text is joined. This is no full parser: rules go by
 * neighbouring words and parenthesis depth.
 */
#include "data/PgDialect.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace qinghe {

namespace {

// One piece of a statement as the server will read it.
struct Token {
    // Literals and quoted names are kinds of their own so that isWord() never matches inside them:
    // the text 'I like tea' keeps its like.
    enum class Kind { Word, Quoted, Literal, Placeholder, Symbol, Space };
    Kind kind;
    QString text;
    int depth = 0; // parentheses around it
};

// The dot counts as part of a word, so t.name is a single token and rewriteLike() wraps the whole
// of it; a number such as 1.5 stays whole too.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

// Splits the statement, turning [name] into "name" and ? into $n on the way.
std::vector<Token> tokenize(const QString& sql, int* placeholders)
{
    std::vector<Token> tokens;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        Token t{Token::Kind::Symbol, QString(c), depth};
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql[j].isSpace())
                ++j;
            t = {Token::Kind::Space, sql.mid(i, j - i), depth};
            i = j;
        } else if (c == u'\'' || c == u'"') {
            // A literal or a quoted name runs to its closing quote; a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed quote leaves j at n, and the bound keeps the token from reaching past
            // the end.
            j = std::min(j + 1, n);
            t = {c == u'\'' ? Token::Kind::Literal : Token::Kind::Quoted, sql.mid(i, j - i), depth};
            i = j;
        } else if (c == u'[') {
            const qsizetype close = sql.indexOf(u']', i + 1);
            const qsizetype end = close < 0 ? n : close;
            QString name = sql.mid(i + 1, end - i - 1);
            // A quote inside the brackets has to be doubled to stay part of the name: [a"b]
            // becomes "a""b".
            name.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            t = {Token::Kind::Quoted, u'"' + name + u'"', depth};
            i = close < 0 ? n : close + 1;
        } else if (c == u'?') {
            // Numbers follow the order of writing, so `a = ? and b = ?` gives $1 and $2. A
            // question mark within quotes or brackets was consumed by the branches above and is
            // not counted.
            t = {Token::Kind::Placeholder, u'$' + QString::number(++*placeholders), depth};
            ++i;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            t = {Token::Kind::Word, sql.mid(i, j - i), depth};
            i = j;
        } else {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                depth = std::max(0, depth - 1);
            // Both parentheses carry the depth outside them: in `(a)` they have 0 and the word a
            // has 1. A closing one without its partner stays at 0.
            t.depth = c == u')' ? depth : t.depth;
            ++i;
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

bool isWord(const Token& t, const char* word)
{
    return t.kind == Token::Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The index of the nearest token before `i` that is not space, or -1.
int previousSolid(const std::vector<Token>& tokens, int i)
{
    for (--i; i >= 0; --i)
        if (tokens[size_t(i)].kind != Token::Kind::Space)
            return i;
    return -1;
}

int nextSolid(const std::vector<Token>& tokens, int i)
{
    for (++i; i < int(tokens.size()); ++i)
        if (tokens[size_t(i)].kind != Token::Kind::Space)
            return i;
    return -1;
}

// Words that can stand before like without being its operand; wrapping one of them as a column
// would break the statement.
bool isKeyword(const Token& t)
{
    static const QStringList keywords{QStringLiteral("not"), QStringLiteral("and"), QStringLiteral("or"),
                                      QStringLiteral("where"), QStringLiteral("on")};
    return t.kind == Token::Kind::Word && keywords.contains(t.text, Qt::CaseInsensitive);
}

// like → ilike, its left operand compared as text when it is a column.
void rewriteLike(std::vector<Token>& tokens)
{
    for (int i = 0; i < int(tokens.size()); ++i) {
        if (!isWord(tokens[size_t(i)], "like"))
            continue;
        // For `name not like ?` the search steps over not and gives `(name)::text not ilike ?`. An
        // operand ending in a parenthesis, a literal or a placeholder is left as it stands; only
        // the operator changes.
        tokens[size_t(i)].text = QStringLiteral("ilike");
        int operand = previousSolid(tokens, i);
        if (operand >= 0 && isWord(tokens[size_t(operand)], "not"))
            operand = previousSolid(tokens, operand);
        if (operand < 0)
            continue;
        Token& column = tokens[size_t(operand)];
        if ((column.kind == Token::Kind::Word && !isKeyword(column)) || column.kind == Token::Kind::Quoted)
            column.text = u'(' + column.text + QStringLiteral(")::text");
    }
}

// `select * from t …`, `select rowid, * from t …` or `select rowid from t …`, one table, no order of its own: the index
// of the token before which " order by rowid" goes (tokens.size() for the end), else -1.
int insertionOrderAt(const std::vector<Token>& tokens)
{
    int i = nextSolid(tokens, -1);
    if (i < 0 || !isWord(tokens[size_t(i)], "select"))
        return -1;
    i = nextSolid(tokens, i);
    if (i >= 0 && isWord(tokens[size_t(i)], "rowid")) {
        i = nextSolid(tokens, i);
        // "select rowid from": a list's keys alone.
        if (i >= 0 && tokens[size_t(i)].text == u",") {
            i = nextSolid(tokens, i);
            if (i < 0 || tokens[size_t(i)].text != u"*")
                return -1;
            i = nextSolid(tokens, i);
        }
    } else {
        if (i < 0 || tokens[size_t(i)].text != u"*")
            return -1;
        i = nextSolid(tokens, i);
    }
    if (i < 0 || !isWord(tokens[size_t(i)], "from"))
        return -1;
    i = nextSolid(tokens, i);
    // A parenthesis here means a subquery in place of a table name, so no rowid order is added.
    if (i < 0 || tokens[size_t(i)].kind == Token::Kind::Symbol)
        return -1;
    static const QStringList ordered{QStringLiteral("order"),     QStringLiteral("group"),  QStringLiteral("union"),
                                     QStringLiteral("intersect"), QStringLiteral("except"), QStringLiteral("join"),
                                     QStringLiteral("having"),    QStringLiteral("for"),    QStringLiteral("window")};
    for (int j = i + 1; j < int(tokens.size()); ++j) {
        const Token& t = tokens[size_t(j)];
        // Words inside parentheses belong to a subquery or a call: an order by in there says
        // nothing about the order of the outer rows.
        if (t.depth > 0)
            continue;
        if (t.text == u"," || (t.kind == Token::Kind::Word && ordered.contains(t.text, Qt::CaseInsensitive)))
            return -1;
        // The order has to come before these clauses: `select * from t limit 5` becomes `select *
        // from t order by rowid limit 5`.
        if (isWord(t, "limit") || isWord(t, "offset"))
            return j;
    }
    return int(tokens.size());
}

} // namespace

PgStatement PgDialect::translate(const QString& sql)
{
    PgStatement statement;
    std::vector<Token> tokens = tokenize(sql, &statement.placeholders);
    rewriteLike(tokens);

    const int first = nextSolid(tokens, -1);
    const bool insert = first >= 0 && isWord(tokens[size_t(first)], "insert");
    bool ignoreConflicts = false;
    if (insert) {
        // insert or ignore into … → insert into … on conflict do nothing
        const int orWord = nextSolid(tokens, first);
        const int ignoreWord = orWord >= 0 ? nextSolid(tokens, orWord) : -1;
        if (orWord >= 0 && ignoreWord >= 0 && isWord(tokens[size_t(orWord)], "or") &&
            isWord(tokens[size_t(ignoreWord)], "ignore")) {
            ignoreConflicts = true;
            // Emptied rather than erased, which keeps the token count; the spaces around the two
            // words remain and do no harm.
            for (int j = orWord; j <= ignoreWord; ++j)
                tokens[size_t(j)].text.clear();
        }
    }

    // For an insert, -1 equals neither a token index nor the token count, so both order by
    // branches below stay off.
    const int orderAt = insert ? -1 : insertionOrderAt(tokens);
    QString text;
    for (int j = 0; j < int(tokens.size()); ++j) {
        if (j == orderAt)
            text += QStringLiteral("order by rowid ");
        text += tokens[size_t(j)].text;
    }
    if (orderAt == int(tokens.size()))
        text += QStringLiteral(" order by rowid");
    // PostgreSQL wants the conflict clause before returning, so this is appended first. A row
    // skipped by the conflict returns no key, so the result of such an insert can be empty even
    // with returnsKey set.
    if (ignoreConflicts)
        text += QStringLiteral(" on conflict do nothing");
    if (insert) {
        bool returning = false;
        // Only a returning at depth 0 belongs to the insert itself. When the statement brings its
        // own, it is kept and returnsKey stays false, since the result is then whatever the
        // statement asked for.
        for (const Token& t : tokens)
            returning = returning || (t.depth == 0 && isWord(t, "returning"));
        if (!returning) {
            text += QStringLiteral(" returning rowid");
            statement.returnsKey = true;
        }
    }
    statement.text = text.toUtf8();
    return statement;
}

// `select rowid, * from t where a = ?` becomes `select rowid from t where a = ?`, a form
// insertionOrderAt() also accepts, so the keys get the same order as the full rows. The pattern is
// anchored at the start, so a subquery is not touched, and a statement of another shape comes back
// unchanged.
QString PgDialect::keysOnly(const QString& sql)
{
    static const QRegularExpression keyAndRow(QStringLiteral("^\\s*select\\s+rowid\\s*,\\s*\\*"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString keys = sql;
    return keys.replace(keyAndRow, QStringLiteral("select rowid"));
}

} // namespace qinghe
