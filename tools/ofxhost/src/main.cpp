// ofxhost: loads an OpenFX plug-in bundle, describes it, makes an instance, sets parameters
// and renders one frame from and to image files. See usage().

#include <getopt.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "lumidrex/ofxhost/Description.h"
#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/Image.h"
#include "lumidrex/ofxhost/Instance.h"
#include "lumidrex/ofxhost/Plugin.h"

namespace {

using namespace lumidrex::ofxhost;
using nlohmann::json;

void usage() {
  std::fputs(
      "usage: ofxhost BUNDLE [options]\n"
      "  -p, --plugin N|ID        plug-in of the bundle (default 0)\n"
      "  -c, --context NAME       context, e.g. OfxImageEffectContextFilter (default: filter if offered)\n"
      "  -d, --describe           print the description and the instance as JSON\n"
      "  -j, --json FILE          write the JSON to FILE instead of standard output\n"
      "  -s, --stored NAME=VALUE  a value stored before the instance is created (repeatable)\n"
      "  -S, --stored-file FILE   stored values: {\"name\": value or {\"value\": v, \"keys\": {\"t\": v}}}\n"
      "  -e, --set NAME=VALUE     a user edit after the instance is created (repeatable)\n"
      "  -E, --set-file FILE      user edits: {\"name\": value}\n"
      "  -i, --input IMAGE        the Source frame\n"
      "  -o, --output IMAGE       render and write the Output frame\n"
      "  -t, --time T             render time and current time (default 0)\n"
      "  -w, --window X1,Y1,X2,Y2 render window (default: the whole frame)\n"
      "  -g, --opencl             render on the host's OpenCL buffers\n"
      "  -n, --threads N          processors the multithread suite reports\n"
      "  -r, --report FILE        write the recorded actions and messages as JSON\n"
      "  -T, --timings            print the milliseconds from dlopen to the end of each of\n"
      "                           load, describe and describe-in-context on standard error\n"
      "Exit status: 0 success, 1 a failed action, 2 a usage or file error.\n",
      stderr);
}

// An empty string means that the option was not given. The plug-in defaults to index 0, an empty
// window leaves the choice of area to the render, and 0 threads lets the multithread suite ask the
// hardware.
struct Options {
  std::string bundle, plugin = "0", context, json_file, input, output, report;
  std::vector<std::string> stored, edits;
  std::string stored_file, edit_file;
  bool describe = false, opencl = false, timings = false;
  double time = 0;
  std::optional<OfxRectI> window;
  unsigned int threads = 0;
};

// Splits at the first equals sign, so the value may hold more of them: "note=a=b" gives "note" and
// "a=b". "note=" gives an empty value, while "=3" is refused for its empty name.
std::pair<std::string, std::string> split_assignment(const std::string& text) {
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) throw std::invalid_argument("expected NAME=VALUE: " + text);
  return {text.substr(0, eq), text.substr(eq + 1)};
}

// Malformed JSON throws from parse, just as an unreadable file throws here, and both end in main's
// handler.
json read_json(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return json::parse(in);
}

// Each long option maps to the letter of its short form, so one switch serves both. A new option
// needs an entry in the table, a letter in the getopt string (with a colon if it takes a value)
// and a case.
Options parse(int argc, char** argv) {
  static const option long_options[] = {
      {"plugin", required_argument, nullptr, 'p'},      {"context", required_argument, nullptr, 'c'},
      {"describe", no_argument, nullptr, 'd'},          {"json", required_argument, nullptr, 'j'},
      {"stored", required_argument, nullptr, 's'},      {"stored-file", required_argument, nullptr, 'S'},
      {"set", required_argument, nullptr, 'e'},         {"set-file", required_argument, nullptr, 'E'},
      {"input", required_argument, nullptr, 'i'},       {"output", required_argument, nullptr, 'o'},
      {"time", required_argument, nullptr, 't'},        {"window", required_argument, nullptr, 'w'},
      {"opencl", no_argument, nullptr, 'g'},            {"threads", required_argument, nullptr, 'n'},
      {"report", required_argument, nullptr, 'r'},      {"timings", no_argument, nullptr, 'T'},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0}};
  Options o;
  int c;
  while ((c = getopt_long(argc, argv, "p:c:dj:s:S:e:E:i:o:t:w:gn:r:Th", long_options, nullptr)) != -1) {
    switch (c) {
      case 'p': o.plugin = optarg; break;
      case 'c': o.context = optarg; break;
      case 'd': o.describe = true; break;
      case 'j': o.json_file = optarg; break;
      case 's': o.stored.push_back(optarg); break;
      case 'S': o.stored_file = optarg; break;
      case 'e': o.edits.push_back(optarg); break;
      case 'E': o.edit_file = optarg; break;
      case 'i': o.input = optarg; break;
      case 'o': o.output = optarg; break;
      // A text that is no number makes stod throw, which main reports together with the usage.
      case 't': o.time = std::stod(optarg); break;
      case 'w': {
        OfxRectI w{};
        // All four numbers must be read: "0,0,64,32" sets the window, while "0,0,64" yields three
        // and is refused.
        if (std::sscanf(optarg, "%d,%d,%d,%d", &w.x1, &w.y1, &w.x2, &w.y2) != 4)
          throw std::invalid_argument("window takes X1,Y1,X2,Y2");
        o.window = w;
        break;
      }
      case 'g': o.opencl = true; break;
      case 'n': o.threads = static_cast<unsigned int>(std::stoul(optarg)); break;
      case 'r': o.report = optarg; break;
      case 'T': o.timings = true; break;
      // Unknown options, missing values and --help all arrive here, and main answers the exception
      // with the usage text.
      default: throw std::invalid_argument("see the usage");
    }
  }
  // After the loop optind is the first argument that is no option, and it must also be the last.
  // The bundle may still be typed before the options, because getopt_long moves such arguments to
  // the end.
  if (optind != argc - 1) throw std::invalid_argument("one bundle is needed");
  o.bundle = argv[optind];
  return o;
}

// The text is tried as an identifier first and only then as an index from 0 to size - 1. Text that
// is neither makes stoi throw.
Plugin& choose(Bundle& bundle, const std::string& which) {
  if (Plugin* p = bundle.find(which)) return *p;
  const int index = std::stoi(which);
  if (index < 0 || index >= bundle.size()) throw std::invalid_argument("no plug-in " + which);
  return bundle.plugin(index);
}

// Stored values need the parameter types, which the context descriptor knows.
StoredValues stored_values(Effect& desc, const Options& o) {
  StoredValues stored;
  // An unknown name stops the run instead of being dropped, so a typing error in a stored value
  // does not go unnoticed.
  const auto param = [&](const std::string& name) -> Param& {
    if (Param* p = desc.params().find(name)) return *p;
    throw std::invalid_argument("no parameter " + name);
  };
  for (const auto& s : o.stored) {
    const auto [name, value] = split_assignment(s);
    stored[name].value = parse_value(param(name), value);
  }
  // The file is applied after the command line, so its value wins where both name the same
  // parameter.
  if (!o.stored_file.empty()) {
    const json file = read_json(o.stored_file);
    for (const auto& [name, entry] : file.items()) {
      Param& p = param(name);
      // A plain entry is the value itself. An object may carry a value, keys or both, and whatever
      // it leaves out stays as it was.
      if (!entry.is_object()) {
        stored[name].value = parse_value(p, entry);
        continue;
      }
      if (entry.contains("value")) stored[name].value = parse_value(p, entry["value"]);
      // JSON member names are strings, so key times are converted: {"0": 1, "10": 3} becomes keys
      // at 0.0 and 10.0.
      if (entry.contains("keys"))
        for (const auto& [time, value] : entry["keys"].items()) stored[name].keys[std::stod(time)] = parse_value(p, value);
    }
  }
  return stored;
}

// In OpenFX the default reply means that the plug-in left an action to the host, so it counts as
// success.
bool ok(OfxStatus s) { return s == kOfxStatOK || s == kOfxStatReplyDefault; }

// Takes the plug-in through its whole life in the order OpenFX needs: load, describe, describe in
// context, create, edit, render, destroy, unload. Steps that the later ones depend on throw when
// they fail.
int run(const Options& o) {
  HostOptions options;
  options.cpus = o.threads;
  Host host(options);
  // The clock starts before the bundle is opened. Each timing is the total since this point, so
  // the cost of one step is the difference of two neighbours.
  const auto start = std::chrono::steady_clock::now();
  const auto since_start = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  Bundle bundle(host, o.bundle);
  const double opened = since_start();
  if (bundle.size() == 0) throw std::runtime_error("the bundle offers no plug-in");
  Plugin& plugin = choose(bundle, o.plugin);
  // Failed edits and a failed render are counted rather than thrown, so the instance is still
  // destroyed, the report is written and the run ends with status 1.
  int failed = 0;
  if (!ok(plugin.load())) throw std::runtime_error("the plug-in failed to load");
  const double loaded = since_start();
  if (!ok(plugin.describe())) throw std::runtime_error("the plug-in failed to describe");
  const double described = since_start();
  const std::string context = o.context.empty() ? plugin.default_context() : o.context;
  if (!ok(plugin.describe_in_context(context))) throw std::runtime_error("describe in context failed: " + context);
  if (o.timings)
    std::fprintf(stderr, "timings (ms from dlopen): opened %.3f, loaded %.3f, described %.3f, described in context %.3f\n",
                 opened, loaded, described, since_start());

  std::unique_ptr<Instance> instance;
  // The nested braces build an object with the member "plugin"; the instance is added to it later.
  json out{{"plugin", describe_plugin(plugin)}};
  {
    // Stored values go in with the creation, so they are in place before the first edit. The
    // context descriptor they are parsed against requires describe_in_context to have run.
    instance = plugin.create_instance(context, stored_values(*plugin.context_descriptor(context), o));
    if (!instance || !ok(instance->create_status())) throw std::runtime_error("create instance failed");
    // The time is set before the instance is described, because animated values are reported at
    // it: keys of 1 at 0 and 3 at 10 read as 2 at time 5.
    instance->set_time(o.time);
    const auto edit = [&](const std::string& name, const ParamValue& v) {
      failed += !ok(instance->user_edit(name, v));
    };
    // Edits from the command line run first, in the order given. Those of the file follow in order
    // of name, since the json type sorts its members, so they win for a parameter named in both.
    for (const auto& e : o.edits) {
      const auto [name, value] = split_assignment(e);
      edit(name, parse_value(instance->param(name), value));
    }
    if (!o.edit_file.empty()) {
      const json file = read_json(o.edit_file);
      for (const auto& [name, value] : file.items()) edit(name, parse_value(instance->param(name), value));
    }

    if (!o.input.empty()) instance->set_input(read_image(o.input));
    if (!o.output.empty()) {
      RenderRequest request;
      request.time = o.time;
      request.window = o.window;
      request.opencl = o.opencl;
      const auto result = instance->render(request);
      failed += !ok(result.status);
      write_image(result.output, o.output);
    }
    // Taken after the edits and the render, so it shows their effect, and before the reset, which
    // ends the instance.
    out["instance"] = describe_instance(*instance);
    // The pointer outlives the block, so the instance is released by hand: its destroy action has
    // to reach the plug-in before unload.
    instance.reset();
  }
  plugin.unload();

  if (o.describe) {
    if (o.json_file.empty()) {
      std::cout << out.dump(2) << "\n";
    } else {
      std::ofstream(o.json_file) << out.dump(2) << "\n";
    }
  }
  // Written after unload, so that the destroy and unload actions are in the report too.
  if (!o.report.empty()) std::ofstream(o.report) << records_json(host).dump(2) << "\n";
  for (const auto& m : host.messages())
    std::fprintf(stderr, "%s: %s %s\n", m.type.c_str(), m.id.c_str(), m.text.c_str());
  return failed ? 1 : 0;
}

}  // namespace

// Only errors in the arguments bring up the usage text. Exceptions from the run print just their
// message, and both cases return 2.
int main(int argc, char** argv) {
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ofxhost: %s\n", e.what());
    usage();
    return 2;
  }
  try {
    return run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ofxhost: %s\n", e.what());
    return 2;
  }
}
