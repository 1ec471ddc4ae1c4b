#pragma once

#include "marketrecords.h"

#include <QHash>
#include <QVector>

// The fixed list of symbols the reference server quotes: FX majors and
// crosses with 5 and 3 digits, two metals and one index.
class SymbolCatalogue
{
public:
    SymbolCatalogue();

    int size() const { return m_symbols.size(); }
    const SymbolSpec &at(int index) const { return m_symbols.at(index); }
    // -1 when the name is not quoted here.
    int indexOf(const QString &name) const { return m_index.value(name, -1); }

    // The symbol whose price turns one unit of `currency` into US dollars:
    // its index, and whether the price must be inverted. -1 for the dollar
    // itself or a currency without such a pair.
    int usdConversionSymbol(const QString &currency, bool *inverted) const;

private:
    QVector<SymbolSpec> m_symbols;
    QHash<QString, int> m_index;
};
