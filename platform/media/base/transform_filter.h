// Transform filters: one input, one output. CTransformFilter writes into a new buffer;
// CTransInPlaceFilter changes the sample it receives and passes it on.
#pragma once

#include <memory>

#include "platform/media/base/base_filter.h"

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
 public:
  CTransformInputPin(CTransformFilter* filter, std::string name);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType& mt) override;
  HRESULT CompleteConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CTransformFilter* transform_;
};

class CTransformOutputPin : public CBaseOutputPin {
 public:
  CTransformOutputPin(CTransformFilter* filter, std::string name);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType& mt) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT EnumMediaTypes(std::vector<CMediaType>* types) override;

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  CTransformFilter* transform_;
  CPosPassThru seeking_;
};

class CTransformFilter : public CBaseFilter {
 public:
  CTransformFilter(std::string name, const CLSID& clsid);
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int index) override;
  HRESULT Stop() override;

  // Type negotiation.
  virtual HRESULT CheckInputType(const CMediaType& in) = 0;
  virtual HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) = 0;
  // Output types given the connected input; S_FALSE past the last.
  virtual HRESULT GetMediaType(int position, CMediaType* mt) = 0;
  virtual HRESULT DecideBufferSize(LONG* count, LONG* size) = 0;
  virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType&) { return S_OK; }
  virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }
  virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }

  // Streaming. The default Receive gets an output buffer, calls Transform and delivers it.
  virtual HRESULT Receive(IMediaSample* sample);
  virtual HRESULT Transform(IMediaSample* in, IMediaSample* out);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);
  // Called when streaming stops (Stop) so decoders can drop their state.
  virtual void StopStreaming() {}

  CTransformInputPin* Input() { return input_.get(); }
  CTransformOutputPin* Output() { return output_.get(); }

 protected:
  std::unique_ptr<CTransformInputPin> input_;
  std::unique_ptr<CTransformOutputPin> output_;
  CCritSec receiveLock_;  // serialises streaming calls against Stop
};

class CTransInPlaceFilter : public CTransformFilter {
 public:
  using CTransformFilter::CTransformFilter;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT Receive(IMediaSample* sample) override;
  // S_OK passes the sample on, S_FALSE drops it, a failure fails the delivery.
  virtual HRESULT Transform(IMediaSample* sample) = 0;

 private:
  using CTransformFilter::Transform;
};
