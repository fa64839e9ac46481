#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

struct SDL_Window;

// The viewer's frame written straight against Vulkan with nothing between:
// the same SPIR-V, the plane's vertex and index data, the same depth,
// stencil and raster state, colour and depth-stencil images of the viewer's
// formats, both uniform buffers rewritten every frame, and one submission
// per frame that is waited for, as the headless present does. The colour
// target is cleared by its load, the depth by its load, the stencil kept.
// Given a window, it draws into the images of a swapchain of the window's
// surface (made by SDL, the present mode the platform would choose) and
// presents each frame, as a plain SDL and Vulkan program does.
class PlainVulkan {
public:
  struct Setup {
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    std::vector<std::uint32_t> vertexCode;  // SPIR-V
    std::vector<std::uint32_t> pixelCode;
    std::vector<std::uint8_t> vertices;
    std::uint32_t vertexStride = 0;
    std::vector<std::uint32_t> indices;
    // The uniform buffers' contents by binding; written anew every frame.
    std::vector<std::vector<std::uint8_t>> uniforms;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Null: off screen. Else an SDL window made with SDL_WINDOW_VULKAN.
    SDL_Window* window = nullptr;
  };
  // The setup as a file, so that a program can start with it ready-made.
  static bool Save(const Setup& setup, const std::string& path);
  static bool Load(const std::string& path, Setup* setup);

  PlainVulkan() = default;
  PlainVulkan(const PlainVulkan&) = delete;
  PlainVulkan& operator=(const PlainVulkan&) = delete;
  ~PlainVulkan();

  // False with the failing step in error.
  bool Create(const Setup& setup, std::string* error);
  // Draws a frame; in a window, presents it too.
  bool Frame();
  // The colour target after the last frame (off screen only): rows from the top, bytes R, G,
  // B, A in memory.
  bool ReadPixels(std::vector<std::uint32_t>* pixels);
  const std::string& DeviceName() const { return deviceName; }

private:
  struct Buffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    VkDeviceSize size = 0;
  };
  struct Image {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
  };

  // The first memory type of allowed with the wanted properties; ~0u when none.
  std::uint32_t MemoryType(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const;
  bool MakeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, Buffer* buffer);
  bool MakeImage(VkFormat format, VkImageUsageFlags usage, VkImageAspectFlags aspects,
                 Image* image);
  bool MakePipeline(const Setup& setup);
  bool MakeSwapchain(std::string* error);
  bool WindowFrame();
  bool Run(VkCommandBuffer commands);
  void Destroy(Buffer& buffer);
  void Destroy(Image& image);

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string deviceName;
  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memoryProperties{};
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  std::uint32_t queueFamily = 0;
  VkFormat colorFormat = VK_FORMAT_R8G8B8A8_UNORM;
  VkFormat depthFormat = VK_FORMAT_D24_UNORM_S8_UINT;
  Image color;
  Image depth;
  Buffer vertexBuffer;
  Buffer indexBuffer;
  std::uint32_t indexCount = 0;
  std::vector<Buffer> uniformBuffers;
  std::vector<std::vector<std::uint8_t>> uniformContents;
  Buffer readBuffer;
  VkShaderModule vertexModule = VK_NULL_HANDLE;
  VkShaderModule pixelModule = VK_NULL_HANDLE;
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
  VkDescriptorSet descriptorSet = VK_NULL_HANDLE;
  VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkCommandPool commandPool = VK_NULL_HANDLE;
  VkCommandBuffer frameCommands = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  VkClearColorValue clearColor{};
  // In a window.
  SDL_Window* window = nullptr;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkImage> swapImages;
  std::vector<VkImageView> swapViews;
  VkSemaphore acquired = VK_NULL_HANDLE;
  VkSemaphore drawn = VK_NULL_HANDLE;
};
