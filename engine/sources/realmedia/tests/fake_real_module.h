// A stand-in engine module for the RealMedia source's tests: it records every slot call
// and lets the test answer them and drive the client context.
#pragma once

#include <string>
#include <vector>

#include "engine/interface/real_engine_interface.h"

struct FakeRealModule {
  std::vector<std::string> calls;
  HRESULT createEngineResult = S_OK;
  HRESULT createPlayerResult = S_OK;
  HRESULT openResult = S_OK;
  HRESULT beginResult = S_OK;
  HRESULT pauseResult = S_OK;
  HRESULT seekResult = S_OK;
  HRESULT addSiteResult = S_OK;
  bool offerErrorSinkControl = true;
  bool offerHookManager = true;
  int liveObjects = 0;  // engines, players and sites not yet freed
  // What the player was given (held until ClosePlayer).
  ComPtr<IUnknown> context;
  ComPtr<IRealAdviseSink> adviseSink;
  ComPtr<IRealErrorSink> errorSink;
  ComPtr<IRealEventHook> hook;
  // The last site made through the class factory.
  IRealSite* lastSite = nullptr;
  HWND siteParent = nullptr;
  ULONG siteStyle = 0;
  std::string siteChannel, siteLayoutGroup;
  RealSize lastSiteSize{};
  RealPoint lastSitePosition{};
  ULONG lastSeekMs = 0;
};

// The module's one state object (exported by the fake).
extern "C" FakeRealModule* FakeRealModuleState();
using FakeRealModuleStateFunction = FakeRealModule* (*)();
