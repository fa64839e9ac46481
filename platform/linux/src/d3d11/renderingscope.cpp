/*
 * Opens and closes dynamic renderings and puts off clears so that they can become load operations
 * of the next one. DeferClear closes the open rendering and queues the clear; Begin then turns a
 * queued clear into a load when its view is attached and has the size of the render area, and
 * records the others as clear commands. So no clear is pending while a rendering is open, which is
 * what lets Begin return early when the attachments are unchanged. Views are told apart by
 * address, both in the queue and among the attachments.
 */
#include "renderingscope.h"

#include <algorithm>

#include "vulkan/gpucommands.h"
#include "vulkan/gpudevice.h"
#include "vulkan/gpuimage.h"
#include "deviceservices.h"

[[gnu::hot]] VkCommandBuffer RenderingScope::Recording(DeviceServices& device) {
  return device.Commands().Current();
}

void RenderingScope::Use(GpuImageView& view) {
  view.lastUse = device.Commands().RecordingSerial();
}

[[gnu::hot]] void RenderingScope::End() {
  if (!open) {
    return;
  }
  // The recording is open while a rendering is.
  device.Gpu().CmdEndRendering(Recording(device));
  open = false;
  // Begin sets depth only when it is given a depth view, so an old one must not remain here.
  colorCount = 0;
  depth = nullptr;
}

[[gnu::hot]] void RenderingScope::DeferClear(GpuImageView& view, VkImageAspectFlags aspects,
                                             const VkClearValue& value) {
  // Vulkan's image clear commands are not allowed inside a rendering, and the next Begin must
  // start anew to take the clear as a load.
  End();
  PendingClear* clear = nullptr;
  for (UINT i = 0; i < pendingClearCount; ++i) {
    if (pendingClears[i].view == &view) {
      clear = &pendingClears[i];
    }
  }
  if (clear == nullptr) {
    // A full queue is written out as commands to make room, which gives up folding those clears
    // but keeps their order.
    if (pendingClearCount == MaxPendingClears) {
      RecordClears(Recording(device));
    }
    clear = &pendingClears[pendingClearCount++];
    clear->view = &view;
    // The slot may still hold an older clear; only aspects asked for from here on count.
    clear->aspects = 0;
    Use(view);
  }
  // A later clear of the same aspect replaces an earlier one.
  if (aspects & VK_IMAGE_ASPECT_COLOR_BIT) {
    clear->value.color = value.color;
  }
  if (aspects & VK_IMAGE_ASPECT_DEPTH_BIT) {
    clear->value.depthStencil.depth = value.depthStencil.depth;
  }
  if (aspects & VK_IMAGE_ASPECT_STENCIL_BIT) {
    clear->value.depthStencil.stencil = value.depthStencil.stencil;
  }
  // A depth clear to 1 and then a stencil clear to 0 of one view end up as one entry with both
  // aspects.
  clear->aspects |= aspects;
}

void RenderingScope::RecordClear(VkCommandBuffer commands, PendingClear& clear) {
  if (commands != VK_NULL_HANDLE) {
    GpuImage& image = clear.view->Image();
    image.Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkImageSubresourceRange range = clear.view->Range();
    // Narrowed to the aspects asked for: clearing depth alone must leave the stencil as it is.
    range.aspectMask = clear.aspects;
    if (clear.aspects & VK_IMAGE_ASPECT_COLOR_BIT) {
      vkCmdClearColorImage(commands, image.Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           &clear.value.color, 1, &range);
    } else {
      vkCmdClearDepthStencilImage(commands, image.Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                  &clear.value.depthStencil, 1, &range);
    }
  }
  // With null commands the clear is dropped, not kept. The entry has no view from here on, so the
  // caller must reset pendingClearCount before Clears can look at it.
  clear.view = nullptr;
}

bool RenderingScope::Clears(const GpuImage& image) const {
  for (UINT i = 0; i < pendingClearCount; ++i) {
    if (&pendingClears[i].view->Image() == &image) {
      return true;
    }
  }
  return false;
}

[[gnu::hot]] void RenderingScope::RecordClears(VkCommandBuffer commands) {
  for (UINT i = 0; i < pendingClearCount; ++i) {
    RecordClear(commands, pendingClears[i]);
  }
  pendingClearCount = 0;
}

void RenderingScope::Prepare(VkCommandBuffer commands, GpuImage& image, VkImageLayout layout,
                             bool* ordered) {
  // An image already in the layout gets no transition here. The flag is only ever raised, so one
  // such attachment is enough to make Begin record the shared barrier.
  if (image.Layout() == layout) {
    *ordered = true;
  } else {
    image.Transition(commands, layout);
  }
}

[[gnu::hot]] bool RenderingScope::Begin(VkCommandBuffer commands, GpuImageView* const* views,
                                        UINT viewCount, GpuImageView* depthView, bool stencil) {
  if (open && viewCount == colorCount && depthView == depth &&
      std::equal(views, views + viewCount, colors)) {
    return true;
  }
  End();

  // Starts at the largest value so that the smallest attachment decides: 1920x1080 colour with
  // 2048x2048 depth renders 1920x1080.
  VkExtent2D extent{~0u, ~0u};
  bool any = false;
  auto attach = [&](GpuImageView* view) {
    if (view != nullptr) {
      extent.width = std::min(extent.width, view->Width());
      extent.height = std::min(extent.height, view->Height());
      any = true;
      Use(*view);
    }
  };
  for (UINT i = 0; i < viewCount; ++i) {
    attach(views[i]);
  }
  attach(depthView);
  // The old rendering is closed by now, while pending clears stay queued for a later Begin.
  if (!any) {
    return false;
  }

  // Pending clears of attachments that the rendering covers whole become
  // its loads; the others are recorded before it begins.
  const PendingClear* loads[MaxColors + 1] = {};
  for (UINT c = 0; c < pendingClearCount; ++c) {
    PendingClear& clear = pendingClears[c];
    const GpuImageView* view = clear.view;
    bool fold = false;
    // A load clears only the render area: with 1920x1080 colour, a pending clear of 2048x2048
    // depth has to be recorded to reach the rest.
    if (view->Width() == extent.width && view->Height() == extent.height) {
      for (UINT i = 0; i < viewCount; ++i) {
        if (views[i] == view) {
          loads[i] = &clear;
          fold = true;
        }
      }
      if (depthView == view) {
        loads[MaxColors] = &clear;
        fold = true;
      }
    }
    if (!fold) {
      RecordClear(commands, clear);
    }
  }

  // Attachments already in their layout need only their earlier writes
  // ordered before this rendering's: one barrier for all of them.
  bool ordered = false;
  VkRenderingAttachmentInfo colorInfo[MaxColors];
  for (UINT i = 0; i < viewCount; ++i) {
    colorInfo[i] = VkRenderingAttachmentInfo{};
    colorInfo[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
    colors[i] = views[i];
    // An empty slot stays in the array without an image view, so the targets after it keep their
    // numbers.
    if (views[i] == nullptr) {
      continue;
    }
    Prepare(commands, views[i]->Image(), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, &ordered);
    colorInfo[i].imageView = views[i]->Handle();
    colorInfo[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    colorInfo[i].loadOp =
        loads[i] != nullptr ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    colorInfo[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    if (loads[i] != nullptr) {
      colorInfo[i].clearValue = loads[i]->value;
    }
  }
  colorCount = viewCount;
  VkRenderingAttachmentInfo depthInfo{};
  depthInfo.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
  VkRenderingAttachmentInfo stencilInfo{};
  if (depthView != nullptr) {
    depth = depthView;
    Prepare(commands, depthView->Image(), VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL,
            &ordered);
    depthInfo.imageView = depthView->Handle();
    depthInfo.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    depthInfo.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    depthInfo.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    // Copied before the clears are applied: a pending clear of depth alone gives depth CLEAR and
    // stencil LOAD.
    stencilInfo = depthInfo;
    if (const PendingClear* load = loads[MaxColors]) {
      depthInfo.clearValue = load->value;
      stencilInfo.clearValue = load->value;
      if (load->aspects & VK_IMAGE_ASPECT_DEPTH_BIT) {
        depthInfo.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
      }
      if (load->aspects & VK_IMAGE_ASPECT_STENCIL_BIT) {
        stencilInfo.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
      }
    }
  }
  // Recorded ahead of CmdBeginRendering, as Vulkan restricts barriers inside a rendering.
  if (ordered) {
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                         VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &barrier, 0, nullptr, 0,
                         nullptr);
  }
  VkRenderingInfo info{};
  info.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
  info.renderArea = {{0, 0}, extent};
  info.layerCount = 1;
  info.colorAttachmentCount = viewCount;
  info.pColorAttachments = colorInfo;
  if (depthView != nullptr) {
    info.pDepthAttachment = &depthInfo;
    if (stencil) {
      info.pStencilAttachment = &stencilInfo;
    }
  }
  device.Gpu().CmdBeginRendering(commands, &info);
  // The loads have their values: the folded clears are done with.
  pendingClearCount = 0;
  open = true;
  area = extent;
  return true;
}
