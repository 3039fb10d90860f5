#pragma once
// What the user database needs of an optional remote mirror of the local store. Results
// are informational: the local store never depends on them. One thread at a time calls it.

#include <string>

#include "core/record.h"

namespace vexling {

class Mirror {
 public:
  virtual ~Mirror() = default;
  virtual bool is_available() = 0;
  // fields: column name -> value, without user_id.
  virtual bool upsert_user(const std::string& user_id, const Record& fields) = 0;
  // complaint_key names the complaint on the mirror: a second insert with it changes nothing.
  virtual bool insert_complaint(const std::string& user_id, const std::string& complaint_key,
                                const std::string& date, const std::string& timestamp,
                                const std::string& text, double grudge, int level,
                                const std::string& keywords) = 0;
  virtual bool upsert_daily_mood(const std::string& user_id, const std::string& date,
                                 const std::string& summary, double avg_grudge, double max_grudge,
                                 int complaint_count) = 0;
  virtual bool delete_complaints(const std::string& user_id, const std::string& date) = 0;

  // After a call on this thread gave false: true when the server could not be reached or
  // stopped answering (worth trying again later), false when it refused the call.
  virtual bool last_call_unreached() = 0;
  // Releases what the mirror keeps for the calling thread, before that thread ends.
  virtual void end_thread() {}
};

}  // namespace vexling
