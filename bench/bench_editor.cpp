// What one edit costs in the editor: the change to the document, the scene built again by the
// level loader (with its moment of settling) and the tool's marks, on the demo and on new planets
// of every size a level can have.
#include <benchmark/benchmark.h>

#include <string>

#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "editor/EditorSession.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"

namespace {

std::string Data() {
  std::string error;
  return FindInstallDir(error).value_or(".");
}

void Edit(benchmark::State& state, editor::LevelDocument doc) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::Assets::SetRoot(Data() + "/assets");
  editor::EditorSession session(std::move(doc), "");
  int tile = 0;
  for (auto _ : state) {
    session.Document().PaintHeight({tile}, editor::HeightEdit::Raise, 0.01f);
    session.Refresh();
    tile = (tile + 7) % static_cast<int>(session.Geometry().size());
  }
}

void BM_EditTheDemo(benchmark::State& state) {
  Edit(state, editor::LevelDocument(ReadLevelFile(Data() + "/levels/demo.json").json));
}
BENCHMARK(BM_EditTheDemo)->Unit(benchmark::kMillisecond);

void BM_EditANewPlanet(benchmark::State& state) {
  Edit(state, editor::LevelDocument::NewPlanet(static_cast<int>(state.range(0)), ""));
}
BENCHMARK(BM_EditANewPlanet)->DenseRange(2, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
