// What the runner says of objects when signal processing starts: a signal object that
// plays nothing for want of a connection, with the inlets and outlets it lacks; a
// status outlet that reaches a dac~.
#pragma once

#include <map>
#include <string>

struct t_object;

// One line on standard error for each, named by its class and patch id (objects made
// inside a stored patch by their class alone).
void report_open_connections(const std::map<t_object*, std::string>& ids);
void report_status_into_dacs(const std::map<t_object*, std::string>& ids);

// An object as the runner's lines name it: its class and patch id ("vd~ t"), or its
// class alone when the patch gave it no id (objects made inside a stored patch).
std::string object_name(t_object* x, const std::string& class_name,
                        const std::map<t_object*, std::string>& ids);
