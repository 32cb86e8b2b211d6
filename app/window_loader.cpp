// The seeker executable's side of the window: the window's module (SDL2, OpenGL, the
// inspector) is opened beside the executable the first time a window is asked for, so
// that a headless run maps none of those libraries.

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/window_loader.h"

#include "app/lib/play.h"
#include "app/lib/scenario_window.h"
#include "app/window/module.h"

namespace seeker {

namespace {

// Opened once and kept for the process's life: its code may be on any stack until exit.
void* WindowModule(std::string& error) {
  static void* module = nullptr;
  static std::string why;
  if (!module && why.empty()) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path file = (ec ? std::filesystem::path() : self.parent_path()) / kWindowModuleFile;
    module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* text = dlerror();
      why = "cannot open the window's module " + file.string() + ": " + (text ? text : "unknown error");
    }
  }
  if (!module) error = why;
  return module;
}

template <typename Function>
Function* Find(const char* name, std::string& error) {
  void* module = WindowModule(error);
  if (!module) return nullptr;
  void* symbol = dlsym(module, name);
  if (!symbol) error = std::string("the window's module has no ") + name;
  return reinterpret_cast<Function*>(symbol);
}

}  // namespace

int RunPlayInWindowModule(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  auto* run = Find<decltype(SeekerWindowRunPlay)>("SeekerWindowRunPlay", error);
  if (!run) {
    err << "seeker: the window does not open: " << error << "\n";
    return 1;
  }
  return run(&options, &out, &err);
}

std::unique_ptr<ScenarioFrontEnd> OpenWindowModuleScenarioFrontEnd(std::string& error) {
  auto* open = Find<decltype(SeekerWindowOpenScenarioFrontEnd)>("SeekerWindowOpenScenarioFrontEnd", error);
  if (!open) return nullptr;
  return std::unique_ptr<ScenarioFrontEnd>(open(&error));
}

}  // namespace seeker
