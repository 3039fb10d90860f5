#pragma once
// What the user database needs of an optional remote mirror of the local store. Results
// are informational: the local store never depends on them.

#include <string>

#include "core/record.h"

namespace vexling {

class Mirror {
 public:
  virtual ~Mirror() = default;
  virtual bool is_available() = 0;
  // fields: column name -> value, without user_id.
  virtual bool upsert_user(const std::string& user_id, const Record& fields) = 0;
  virtual bool insert_complaint(const std::string& user_id, const std::string& date,
                                const std::string& timestamp, const std::string& text,
                                double grudge, int level, const std::string& keywords) = 0;
  virtual bool upsert_daily_mood(const std::string& user_id, const std::string& date,
                                 const std::string& summary, double avg_grudge,
                                 double max_grudge, int complaint_count) = 0;
  virtual bool delete_complaints(const std::string& user_id, const std::string& date) = 0;
};

}  // namespace vexling
