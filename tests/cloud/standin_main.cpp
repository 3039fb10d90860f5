// The cloud stand-in as a program of its own, for tests that run the real vexling binary.
// Prints its port on the first line, then answers questions on standard input until it
// closes:
//   requests          every request received so far ("METHOD path"), one a line, then "."
//   objects <Class>   the objects of a class as one line of JSON
//   never_answers     from now on requests are read and never answered; prints "ok"
//   open              the connections still open from both ends, as a number
// It takes the stand-in's default application id and key.
#include <iostream>
#include <string>

#include "cloud_standin.h"

int main() {
  vexling::testing::CloudStandIn standin;
  const std::string url = standin.base_url();
  std::cout << url.substr(url.rfind(':') + 1) << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "requests") {
      for (const std::string& request : standin.requests()) std::cout << request << '\n';
      std::cout << '.' << std::endl;
    } else if (line.rfind("objects ", 0) == 0) {
      std::cout << nlohmann::json(standin.objects(line.substr(8))).dump() << std::endl;
    } else if (line == "never_answers") {
      standin.set_fault(vexling::testing::CloudStandIn::Fault::never_answers);
      std::cout << "ok" << std::endl;
    } else if (line == "open") {
      std::cout << standin.open_connections() << std::endl;
    } else {
      std::cout << "unknown: " << line << std::endl;
    }
  }
  return 0;
}
