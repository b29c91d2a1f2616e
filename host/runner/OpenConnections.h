// The line that says why a signal object plays nothing: which of its signal inlets
// and outlets have no connection.
#pragma once

#include <map>
#include <string>
#include <vector>

struct t_object;

// One line on standard error for every signal object that the last dsp start left
// out of the chain while some of its signal ports were open, named by its class and
// patch id (objects made inside a stored patch by their class alone).
void report_open_connections(const std::map<t_object*, std::string>& ids);

// An object as the runner's lines name it: its class and patch id ("vd~ t"), or its
// class alone when the patch gave it no id (objects made inside a stored patch).
std::string object_name(t_object* x, const std::string& class_name,
                        const std::map<t_object*, std::string>& ids);

// "outlets 2 and 3 are", "inlet 0 and outlet 1 are", "outlet 3 is".
std::string open_ports_text(const std::vector<int>& inlets, const std::vector<int>& outlets);
