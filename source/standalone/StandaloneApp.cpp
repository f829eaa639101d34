#include "StandaloneApp.h"

#include "JackAudioDeviceType.h"

namespace
{
// The key under which JUCE's plug-in holder keeps the chosen audio devices.
constexpr auto audioSetupKey = "audioSetup";
} // namespace

StandaloneApp::StandaloneApp()
{
    // The same settings file as JUCE's own standalone uses, so that a user's
    // devices, window position and last state carry over.
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    appProperties.setStorageParameters (options);
}

const juce::String StandaloneApp::getApplicationName()
{
    return juce::CharPointer_UTF8 (JucePlugin_Name);
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

bool StandaloneApp::moreThanOneInstanceAllowed()
{
    return true;
}

void StandaloneApp::anotherInstanceStarted (const juce::String&)
{
}

void StandaloneApp::initialise (const juce::String&)
{
    auto* settings = appProperties.getUserSettings();

    // JUCE's plug-in holder opens the saved audio device while it is being
    // constructed, before a device type can be added to its device manager.
    // So it starts from a copy of the settings without the device setup and
    // is asked for a device that does not exist, which opens nothing; the
    // real settings take over once JACK is in place.
    juce::PropertySet startupSettings;
    startupSettings.addAllPropertiesFrom (*settings);
    startupSettings.removeValue (audioSetupKey);

    juce::AudioDeviceManager::AudioDeviceSetup noDevice;
    noDevice.outputDeviceName = "-";

   #ifdef JucePlugin_PreferredChannelConfigurations
    juce::StandalonePluginHolder::PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };
    const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channelConfigurations (channels, juce::numElementsInArray (channels));
   #else
    const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channelConfigurations;
   #endif

    mainWindow = std::make_unique<StandaloneWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        &startupSettings, &noDevice, channelConfigurations, clock);

    mainWindow->pluginHolder->settings.setNonOwned (settings);
    addJackAndRestoreAudioDevice();

    mainWindow->setVisible (true);
}

void StandaloneApp::addJackAndRestoreAudioDevice()
{
    auto& holder = *mainWindow->pluginHolder;

    auto jack = std::make_unique<JackAudioDeviceType> (getApplicationName(), holder.player, clock);
    jack->scanForDevices();

    // With no devices chosen yet, a running JACK server is where a Linux
    // audio user wants the sound; JUCE picks the first device of the first
    // type otherwise, which is ALSA's.
    juce::String preferredDevice;
    if (holder.settings->getXmlValue (audioSetupKey) == nullptr)
        preferredDevice = jack->getDeviceNames (false)[jack->getDefaultDeviceIndex (false)];

    holder.deviceManager.addAudioDeviceType (std::move (jack));

    // Notes from JACK reach the player's collector on the process thread;
    // room reserved now spares it from growing there.
    holder.player.getMidiMessageCollector().ensureStorageAllocated (4096);

    holder.reloadAudioDeviceState (holder.getNumInputChannels() > 0, preferredDevice, nullptr);
}

void StandaloneApp::shutdown()
{
    // The JACK device hands MIDI to the holder's player, which is destroyed
    // before the device manager that owns the device: the device is closed
    // first. The chosen setup is kept apart from the open device, so it is
    // still saved.
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->deviceManager.closeAudioDevice();

    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
