/*
 * Looks up columns, keys and tables by exact name, and registers tables in a dictionary that owns
 * them. Column, key and table lookups come in two forms: one reports absence with -1 or null, the
 * other throws std::logic_error and so can return a reference.
 */
#include "platform/db/schema.h"

#include <stdexcept>

namespace platform::db {

int Table::column_index(const std::string& name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == name) return static_cast<int>(i);
  return -1;
}

const Column& Table::column(const std::string& name) const {
  int i = column_index(name);
  if (i < 0) throw std::logic_error("table " + code + " has no column " + name);
  return columns[static_cast<size_t>(i)];
}

const Key* Table::find_key(const std::string& name) const {
  for (const auto& k : keys)
    if (k.name == name) return &k;
  return nullptr;
}

const Key& Table::key(const std::string& name) const {
  if (const Key* k = find_key(name)) return *k;
  throw std::logic_error("table " + code + " has no key " + name);
}

const Key& Table::primary() const {
  for (const auto& k : keys)
    if (k.primary) return k;
  throw std::logic_error("table " + code + " has no primary key");
}

const Table& Dictionary::add(Table table) {
  if (by_code_.count(table.code)) throw std::logic_error("table declared twice: " + table.code);
  // Table declares only a copy constructor, so this copies, without the reporter or dictionary
  // link. The heap object keeps its address as tables_ grows, which the returned reference and
  // by_code_ depend on.
  auto owned = std::make_unique<Table>(std::move(table));
  Table* t = owned.get();
  t->dictionary_ = this;
  tables_.push_back(std::move(owned));
  by_code_[t->code] = t;
  return *t;
}

const Table* Dictionary::find(const std::string& code) const {
  auto it = by_code_.find(code);
  return it == by_code_.end() ? nullptr : it->second;
}

const Table& Dictionary::table(const std::string& code) const {
  if (const Table* t = find(code)) return *t;
  throw std::logic_error("unknown table " + code);
}

}  // namespace platform::db
