// Names of the engine's main types, for headers that take them by reference or pointer: such a
// header includes this rather than engine.hpp, so that what it declares does not rebuild
// whenever a part of the engine changes. The file that calls into a type includes its header.
#pragma once

namespace engine {

class Audio;
class Clock;
class DisplayObject;
class DisplayTree;
class Engine;
struct EngineConfig;
class Group;
class HttpClient;
class ImageCache;
class Log;
class ParticleKit;
class Platform;
class RenderBackend;
class SceneManager;
class Scope;
class Storage;
struct StorageDirs;
class TaskQueue;
class Timers;
class TouchDispatcher;
class Transitions;

}  // namespace engine
