#pragma once
// vexling-lab history DATA_DIR: the mood history of a data folder as CSV on standard output.

#include <string>

// Reads the folder's database and journal without changing either; a folder without a
// database is an error on standard error with status 1.
int lab_history(const std::string& data_dir);
