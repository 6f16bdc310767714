#pragma once
// Registers the framework's controls with the class registry, so that they can
// be created by class name and their published properties reached by language
// files, the code-page converter and property paths. The module registers them
// when it is loaded and unregisters them when it is unloaded.
void RegisterControlClasses();
void UnregisterControlClasses();
