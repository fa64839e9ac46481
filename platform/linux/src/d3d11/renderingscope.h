#pragma once

#include <d3d11.h>
#include <vulkan/vulkan.h>

class DeviceServices;
class GpuImage;
class GpuImageView;

// The context's open rendering (its attachments) and the clears it has not
// recorded yet. A clear waits for the next rendering that has its view as a
// whole attachment and becomes that attachment's load, which costs no pass
// of its own; anything else that may touch the image records it first.
class RenderingScope {
public:
  static constexpr UINT MaxColors = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;

  explicit RenderingScope(DeviceServices& device) : device(device) {}
  RenderingScope(const RenderingScope&) = delete;
  RenderingScope& operator=(const RenderingScope&) = delete;

  // Opens a rendering of these attachments on commands unless it is open
  // already; colors has colorCount entries, each may be null, as may depth.
  // False when there is no attachment at all.
  bool Begin(VkCommandBuffer commands, GpuImageView* const* colors, UINT colorCount,
             GpuImageView* depth, bool stencil);
  void End();
  bool Open() const { return open; }
  // The area the open rendering covers.
  VkExtent2D Area() const { return area; }

  // Ends the rendering: draws after the clear must see it. The clear counts
  // as a use of view by the open recording, which records it before it is
  // submitted: an owner letting go of view meanwhile hands it to the command
  // stream, which holds it until then.
  void DeferClear(GpuImageView& view, VkImageAspectFlags aspects, const VkClearValue& value);
  // Records every pending clear on its own (none is recorded when commands
  // is null, as when recording failed).
  void RecordClears(VkCommandBuffer commands);
  bool ClearsPending() const { return pendingClearCount > 0; }
  // Whether a pending clear is of image.
  bool Clears(const GpuImage& image) const;

  // The device's open recording, begun if there is none; null when Vulkan
  // fails. Beginning one retires what has run, which may throw for want of
  // memory (to the platform call).
  static VkCommandBuffer Recording(DeviceServices& device);

  // Notes that the open recording uses view: whoever lets go of it last
  // hands it to the command stream, which holds it until the recording has
  // run.
  void Use(GpuImageView& view);

private:
  struct PendingClear {
    GpuImageView* view = nullptr;
    VkImageAspectFlags aspects = 0;
    VkClearValue value{};
  };
  static constexpr UINT MaxPendingClears = MaxColors + 1;

  void RecordClear(VkCommandBuffer commands, PendingClear& clear);
  // Moves image to layout for an attachment; one already there is left to
  // the rendering's one barrier (ordered).
  static void Prepare(VkCommandBuffer commands, GpuImage& image, VkImageLayout layout,
                      bool* ordered);

  DeviceServices& device;
  // No clear is pending while a rendering is open.
  bool open = false;
  // The open rendering's attachments. Their owners hold them: each is used
  // by the open recording, so the last owner to let go hands it to the
  // command stream, which holds it while the recording may still run.
  const GpuImageView* colors[MaxColors] = {};
  UINT colorCount = 0;
  const GpuImageView* depth = nullptr;
  VkExtent2D area{};
  PendingClear pendingClears[MaxPendingClears];
  UINT pendingClearCount = 0;
};
